// Driver scripts: any text is checked line by line and either refused with exit code 2 or run; on a
// loop that never started, every command ends at once. Screenshots are not written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/app/game_loop.h"
#include "engine/driver/driver.h"
#include "fuzz/save_fuzz_common.h"
#include "game/debug/level_runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    savefuzz::Quiet();
    static engine::GameLoop loop; // never started
    engine::Driver driver(loop);
    vantor::debug::LevelRunner::RegisterCommands(driver);
    auto nothing = [](engine::Driver&, const engine::Driver::Args&) { return engine::Driver::Outcome::Continue(); };
    for (const char* writes : {"screenshot", "dump", "screenshot-tour"})
        driver.RegisterCommand(writes, {engine::Driver::Arg::Word}, nothing);
    driver.RegisterCommand("crash", {}, nothing);
    const engine::Driver::Result result = driver.RunScript(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    if (result.exitCode == 2 && result.message.rfind("fuzz:", 0) != 0) __builtin_trap(); // a refusal names its line
    return 0;
}
