#pragma once
// Whole-file reads and writes for everything the game keeps in the player's data folder: reads are
// capped, writes are atomic, and neither ever follows a symbolic link.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine::files {

// Far above any real save, settings or script file; a larger file is refused, not read.
inline constexpr size_t DefaultReadLimit = size_t(32) << 20;

enum class ReadStatus { Ok, Missing, Failed };
// Failed (with `error`) for anything OpenOwnFile refuses, an unreadable file or one larger than `limit`.
ReadStatus ReadWholeFile(const std::string& path, std::string& bytes, std::string& error, size_t limit = DefaultReadLimit);

// A file the user names on the command line (it may be a link): only a regular file, its size
// checked before anything is read, never blocking on a FIFO or device.
ReadStatus ReadChosenFile(const std::string& path, std::string& bytes, std::string& error, size_t limit);

// Writes a temporary file with a unique name (mode 0600) in the same folder and renames it over
// `path`. A `path` that is itself a link is refused. False (with `error`) when any step fails; the
// old file is then untouched. `durable` also waits until the bytes are on the disk.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error, bool durable = false);
// How many atomic writes ran on the frame's thread while the background writer was on (see
// background_writer.h): each one a frame that waited for the disk.
int WritesOnFrameThread();

// Opens `path` for appending (created 0600 when missing); -1 when it is not one of our files (see
// OpenOwnFile) or cannot be opened.
int OpenForAppend(const std::string& path);

// Opens a file of the player's own: never through a link, never blocking on a FIFO or device, and
// only a regular file with no other names (a hard link would let us write into someone else's file)
// owned by the user. `flags` are open(2)'s (O_CREAT makes it 0600). -1 with `error` and errno
// otherwise; errno is ENOENT when there is nothing there.
int OpenOwnFile(const std::string& path, int flags, std::string& error);

// Whether what sits at `path` (not followed) is a file we may replace: missing, or a regular file
// of ours with no other names. `error` says what it is otherwise.
bool IsReplaceable(const std::string& path, std::string& error);

// A folder of ours: a real folder (not a link) owned by the user. `why` says what it is otherwise.
bool IsOwnFolder(const std::string& dir, std::string& why);

bool IsSymbolicLink(const std::string& path);

// True when a new file can be made in `dir` (one with a unique name is made and removed again).
bool CanCreateFilesIn(const std::string& dir, std::string& why);

// Renames a file that could not be read to "<name>.damaged-<stamp>" (by default the UTC date and
// time, as 20261224T101500Z); returns the new path, empty on failure.
std::string MoveAside(const std::string& path, std::string stamp = "");

// Moves whatever sits at `path` when it is not a file we may replace (a link, FIFO, socket, folder,
// a hard link or someone else's file), so a write never replaces or goes through it. True when the
// place is free or holds our file; logged.
bool MovePlantedAside(const std::string& path);

// Removes temporary files a killed writer of `path` left behind (regular files only).
void RemoveStaleTemporaries(const std::string& path);

// Tests stand in for a full or read-only disk: while set (an errno value such as ENOSPC or EROFS),
// every write through this layer fails with it. 0 clears it.
void SetWriteFailure(int error);

} // namespace engine::files
