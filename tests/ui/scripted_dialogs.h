// A dialog seam for tests: records every dialog a form shows and answers from queues.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ui/dialogs.h"

namespace parcelo::testing {

class ScriptedDialogs : public ui::DialogService {
  public:
    struct FileAnswer {
        bool confirm = true;
        std::vector<std::string> files;         // UTF-8 paths the user "chose"
        std::function<void()> whileShown = {};  // what else happens while the dialog is open
    };
    struct Message {
        HWND owner;
        std::string text;
        std::string caption;
        UINT type;
    };

    // Answers for the next file dialogs, in order. An unexpected dialog fails the test.
    std::deque<FileAnswer> fileAnswers;
    // Buttons for the next message boxes; IDOK when the queue is empty.
    std::deque<int> messageAnswers;

    std::vector<ui::FileDialog> shownFileDialogs;  // settings as each dialog was shown
    std::vector<Message> messages;

    bool RunFileDialog(HWND, ui::FileDialog& dialog) override {
        shownFileDialogs.push_back(dialog);
        if (fileAnswers.empty()) {
            ADD_FAILURE() << "unexpected file dialog \"" << dialog.title << "\"";
            return false;
        }
        FileAnswer answer = fileAnswers.front();
        fileAnswers.pop_front();
        if (answer.whileShown) answer.whileShown();
        if (!answer.confirm) return false;
        dialog.files = answer.files;
        dialog.fileName = answer.files.empty() ? std::string() : answer.files.front();
        return true;
    }

    int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                       UINT type) override {
        messages.push_back(Message{owner, text, caption, type});
        if (messageAnswers.empty()) return IDOK;
        const int answer = messageAnswers.front();
        messageAnswers.pop_front();
        return answer;
    }
};

}  // namespace parcelo::testing
