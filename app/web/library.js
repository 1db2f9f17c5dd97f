// emcc 3.1.6 leaves out two helpers SDL's audio calls; depending on them here brings them in.
mergeInto(LibraryManager.library, {
    vantor_sdl_audio_helpers__deps: ["$autoResumeAudioContext", "$dynCall"],
    vantor_sdl_audio_helpers: function() {},
});
