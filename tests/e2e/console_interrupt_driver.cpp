// Presses Ctrl+C on a console program from outside, for the interruption suite under Wine:
// gives itself a console of its own, starts the command on it, sends Ctrl+C to the console
// after a pause and writes the command's exit code (hexadecimal) to RESULT_FILE.
//
//   console_interrupt_driver RESULT_FILE DELAY_MS COMMAND [ARGUMENT...]
//
// The event goes to every process of the console (group 0), as a key press would; the driver
// itself ignores it. Exit status 0 when the event was sent and the command ended, 2 otherwise.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// One argument as CreateProcess reads it back: quoted, with its quotes and the backslashes
// before them escaped.
std::wstring Quoted(const wchar_t* argument) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t* p = argument; *p != 0; ++p) {
        if (*p == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(*p == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += *p;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fwprintf(stderr, L"usage: console_interrupt_driver RESULT_FILE DELAY_MS COMMAND...\n");
        return 2;
    }
    FILE* result = _wfopen(argv[1], L"w");
    if (result == nullptr) return 2;
    // A console of the driver's own: the events need one, and the caller's may be none.
    FreeConsole();
    if (!AllocConsole()) {
        std::fprintf(result, "no console: %lu\n", GetLastError());
        std::fclose(result);
        return 2;
    }
    std::wstring command;
    for (int i = 3; i < argc; ++i) command += (i > 3 ? L" " : L"") + Quoted(argv[i]);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(result, "not started: %lu\n", GetLastError());
        std::fclose(result);
        return 2;
    }
    // Ignored from here on: set before the start, the child would inherit it.
    SetConsoleCtrlHandler(nullptr, TRUE);
    Sleep(static_cast<DWORD>(_wtoi(argv[2])));
    const bool sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0;
    const DWORD sendError = sent ? 0 : GetLastError();
    const bool ended = WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0;
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    if (!sent) std::fprintf(result, "not sent: %lu\n", sendError);
    if (!ended) TerminateProcess(process.hProcess, 1);
    std::fprintf(result, ended ? "%lx\n" : "still running\n", code);
    std::fclose(result);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return sent && ended ? 0 : 2;
}
