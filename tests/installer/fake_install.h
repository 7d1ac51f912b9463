// A fake window and a fake system for the installer runtime: the window records what the
// runtime shows and answers its questions from a queue; the system keeps shell folders,
// shortcuts and registry values in memory (a shortcut is also written as a small text file,
// "target|working folder", so the Start-menu group can be looked at) and moves files for real
// unless told to fail. A fault can be injected: the `failAt`-th change it is asked for (a
// shortcut, a registry value, a move) raises instead, once.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "installer/runtime/install_system.h"
#include "installer/runtime/install_window.h"
#include "platform/exception.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/builder/setup_reader.h"

namespace parcelo::testing {

class TFakeInstallWindow : public installer::IInstallWindow {
  public:
    std::string name = "Установка";
    std::string caption = "Setup Parcelo";
    std::string description;
    std::string folder = "C:\\Program Files\\";
    bool folderEnabled = true;
    std::string status;
    int progress = -1;
    bool busy = false;
    int pumps = 0;
    int discards = 0;
    std::vector<std::string> statuses;  // every status, in order
    std::vector<std::string> questions;
    std::deque<TZAAction> answers;  // fxaAbort when empty
    struct Message {
        std::string text;
        installer::TMessageKind kind;
    };
    std::vector<Message> messages;

    std::string ProgramName() const override { return name; }
    void SetProgramName(const std::string& value) override { name = value; }
    void SetWindowCaption(const std::string& value) override { caption = value; }
    void SetDescription(const std::string& value) override { description = value; }
    std::string FolderText() const override { return folder; }
    void SetFolderText(const std::string& value) override { folder = value; }
    void SetFolderEnabled(bool enabled) override { folderEnabled = enabled; }
    void SetStatus(const std::string& value) override {
        status = value;
        statuses.push_back(value);
    }
    void SetProgress(int position) override { progress = position; }
    void ProcessMessages() override { ++pumps; }
    void DiscardInput() override { ++discards; }
    void SetBusyCursor(bool value) override { busy = value; }
    TZAAction AskFailure(const std::string& text) override {
        questions.push_back(text);
        if (answers.empty()) return fxaAbort;
        const TZAAction answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::vector<std::string> retryQuestions;
    std::deque<bool> retryAnswers;  // false ("Отмена") when empty
    std::function<void()> onRetry;  // runs before a "Повторить" answer is given
    bool AskRetry(const std::string& text) override {
        retryQuestions.push_back(text);
        const bool retry = !retryAnswers.empty() && retryAnswers.front();
        if (!retryAnswers.empty()) retryAnswers.pop_front();
        if (retry && onRetry) onRetry();
        return retry;
    }
    void ShowMessage(const std::string& text, installer::TMessageKind kind) override {
        messages.push_back({text, kind});
    }
};

class TFakeInstallSystem : public installer::IInstallSystem {
  public:
    std::string executable;
    std::string commandLine = "Setup.exe";
    std::string tempRoot;  // where CreateTempFolder makes its folders; empty: it fails
    std::map<std::string, std::optional<std::string>> shellFolders;
    std::map<installer::TKnownFolder, std::string> knownFolders;
    bool failMove = false;
    std::map<std::string, std::string> fileVersions;  // by full path; others have none
    std::vector<record::TProtectedFolder> protectedFolders;
    // More forms of a folder (with its final separator) than the one written: a short name,
    // a link's target.
    std::map<std::string, std::vector<std::string>> otherForms;
    platform::TLocalTime now{2024, 2, 1, 10, 20, 30, 0};

    struct Link {
        std::string target, workingFolder, file;
    };
    std::vector<Link> links;
    struct Value {
        std::string key;
        installer::TRegistryValue value;
    };
    std::vector<Value> registry;  // every value written, in order
    // The registry as it stands: key -> value name -> value.
    std::map<std::string, std::map<std::string, installer::TRegistryValue>> keys;
    std::vector<std::string> inUse;    // files another program holds
    std::vector<std::string> holders;  // the programs that hold them
    int failAt = 0;                    // 0: nothing fails
    int changes = 0;                   // changes asked for so far
    std::vector<std::string> currentFolders;
    struct Started {
        std::string path, workingFolder;
    };
    std::vector<Started> started;
    int slept = 0;

    std::string OwnExecutable() override { return executable; }
    std::string CommandLine() override { return commandLine; }
    std::string CreateTempFolder() override {
        if (tempRoot.empty()) return std::string();
        const std::string folder =
            tempRoot + "setup" + std::to_string(++tempFolders_) + platform::PathDelimiter();
        return platform::CreateFolders(folder) ? folder : std::string();
    }
    std::optional<std::string> ShellFolder(const std::string& name) override {
        const auto found = shellFolders.find(name);
        return found == shellFolders.end() ? std::nullopt : found->second;
    }
    std::string KnownFolder(installer::TKnownFolder folder) override {
        return knownFolders[folder];
    }
    std::vector<record::TProtectedFolder> ProtectedFolders() override { return protectedFolders; }
    std::vector<std::string> FolderForms(const std::string& folder) override {
        std::vector<std::string> forms{folder};
        const auto other = otherForms.find(folder);
        if (other != otherForms.end())
            forms.insert(forms.end(), other->second.begin(), other->second.end());
        return forms;
    }
    void CreateShortcut(const std::string& target, const std::string& workingFolder,
                        const std::string& linkFile) override {
        Change("shortcut");
        links.push_back({target, workingFolder, linkFile});
        WriteFileBytes(linkFile, target + "|" + workingFolder);
    }
    void WriteRegistryValue(const std::string& key,
                            const installer::TRegistryValue& value) override {
        Change("registry");
        registry.push_back({key, value});
        keys[key][value.name] = value;
    }
    std::optional<installer::TRegistryValue> ReadRegistryValue(const std::string& key,
                                                               const std::string& name) override {
        const auto k = keys.find(key);
        if (k == keys.end()) return std::nullopt;
        const auto v = k->second.find(name);
        if (v == k->second.end()) return std::nullopt;
        return v->second;
    }
    bool RegistryKeyExists(const std::string& key) override { return keys.count(key) != 0; }
    bool DeleteRegistryValue(const std::string& key, const std::string& name) override {
        const auto k = keys.find(key);
        if (k != keys.end()) k->second.erase(name);
        return true;
    }
    bool DeleteRegistryKey(const std::string& key) override {
        keys.erase(key);
        return true;
    }
    bool FileInUse(const std::string& path) override {
        return std::find(inUse.begin(), inUse.end(), path) != inUse.end();
    }
    std::vector<std::string> ProgramsUsing(const std::vector<std::string>&) override {
        return holders;
    }
    std::string FileVersion(const std::string& path) override {
        const auto found = fileVersions.find(path);
        return found == fileVersions.end() ? std::string() : found->second;
    }
    bool RemoveFile(const std::string& path) override { return platform::RemoveFile(path); }
    bool MoveFileTo(const std::string& source, const std::string& target) override {
        Change("move");
        return !failMove && platform::MoveFileTo(source, target);
    }
    void SetCurrentFolder(const std::string& folder) override { currentFolders.push_back(folder); }
    void StartProgram(const std::string& path, const std::string& workingFolder) override {
        started.push_back({path, workingFolder});
    }
    platform::TLocalTime Now() override { return now; }
    std::string ShortDate(const platform::TLocalTime& t) override {
        char text[16];
        std::snprintf(text, sizeof text, "%02d.%02d.%04d", t.Day, t.Month, t.Year);
        return text;
    }
    std::string LongTime(const platform::TLocalTime& t) override {
        char text[16];
        std::snprintf(text, sizeof text, "%d:%02d:%02d", t.Hour, t.Minute, t.Second);
        return text;
    }
    void Sleep(int milliseconds) override { slept += milliseconds; }

  private:
    void Change(const char* what) {
        if (failAt == 0 || ++changes != failAt) return;
        failAt = 0;
        throw platform::Exception(std::string("injected failure: ") + what);
    }
    int tempFolders_ = 0;
};

}  // namespace parcelo::testing
