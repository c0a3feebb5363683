// Command-line parsing with CLI11, as the renderer does it.
#include "program_options.h"

#include "clock_time_text.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <string>

namespace chimora {
namespace {

// Validator body for --at. CLI11 treats an empty return as accepted and any other text as the
// error it reports for the option.
std::string checkClockTime(std::string& text) {
    if (parseClockTime(text)) return "";
    return "'" + text + "' is not a time of day as HH:MM:SS (00:00:00 to 23:59:59)";
}

// Bound to --at through check(), so a bad time fails during parsing and goes through
// usageErrorLine like any other usage error.
const CLI::Validator CLOCK_TIME(checkClockTime, "", "ClockTime");

// A malformed command line as chimora-render reports one: a single line on stderr, the
// program's name first, what is wrong in lower case, and where the options are listed last.
std::string usageErrorLine(const CLI::Error& error) {
    std::string problem = error.what();
    // Unexpected words come as one ExtrasError. The text after ": " is reworded. A single word
    // starting with '-', such as "--foo", gives "unknown option '--foo'". Anything else, such as
    // "extra" or "a b", gives "unexpected argument '...'".
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        // CLI11 says "The following argument(s) was/were not expected: WORDS".
        const std::size_t colon = problem.find(": ");
        const std::string words = colon == std::string::npos ? problem : problem.substr(colon + 2);
        const bool option = words.rfind('-', 0) == 0 && words.find(' ') == std::string::npos;
        problem = (option ? "unknown option '" : "unexpected argument '") + words + "'";
    } else if (!problem.empty()) {
        // Other errors keep CLI11's wording with only the first letter lowered. The cast to
        // unsigned char keeps tolower defined for bytes above 127.
        problem[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(problem[0])));
    }
    return "chimora: " + problem + " (chimora --help lists the options)\n";
}

} // namespace

std::optional<int> parseProgramOptions(int argc, char** argv, ProgramOptions& options) {
    CLI::App app{"CHIMORA, the time-signal clock: a window with the clock, or --headless.",
                 "chimora"};
    std::string folder;
    std::string startTime;
    app.add_flag("--headless", options.headless,
                 "No window: play the signals and print a line for each (for a machine "
                 "without a display, or a service); Ctrl-C ends it");
    auto* dirOption = app.add_option("--dir", folder,
                                     "Folder to work in, holding switch.ini and jihomml/ "
                                     "(default: $XDG_DATA_HOME/chimora, made on first start)")
                          ->type_name("DIR");
    auto* atOption = app.add_option("--at", startTime,
                                    "Run the clock as if it were HH:MM:SS at start, to hear "
                                    "the signals at once (--at 13:59:25: melody in 5 s)")
                         ->type_name("HH:MM:SS")
                         ->check(CLOCK_TIME);
    // Replaces CLI11's default failure text, so app.exit writes the single usageErrorLine line to
    // stderr.
    app.failure_message(
        [](const CLI::App*, const CLI::Error& error) { return usageErrorLine(error); });
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        // app.exit prints the failure message. Its own return value is dropped for
        // USAGE_EXIT_CODE.
        app.exit(error);
        return USAGE_EXIT_CODE;
    }
    // count() is zero when the option was not given, so the optional fields stay empty rather than
    // holding an empty string. The --at text already passed CLOCK_TIME, so parseClockTime yields a
    // time.
    if (dirOption->count() != 0) options.folder = folder;
    if (atOption->count() != 0) options.startTime = parseClockTime(startTime);
    return std::nullopt;
}

} // namespace chimora
