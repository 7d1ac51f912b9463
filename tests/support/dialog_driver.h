// Answers standard dialogs from a helper thread while the test's own thread shows them: waits
// for a visible top-level dialog with the given caption and hands it to `answer`, `rounds`
// times (each time after the previous box has closed), for about ten seconds a box.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace parcelo::testing {

class DialogDriver {
  public:
    DialogDriver(std::wstring caption, std::function<void(HWND)> answer, int rounds = 1)
        : thread_([this, caption, answer, rounds] {
              for (int i = 0; i < 1000 && !done_ && answered_ < rounds; ++i) {
                  // Visible means WM_INITDIALOG is done and every control exists.
                  HWND box = FindWindowW(L"#32770", caption.c_str());
                  if (box == nullptr || !IsWindowVisible(box)) {
                      Sleep(10);
                      continue;
                  }
                  answer(box);
                  ++answered_;
                  for (int wait = 0; wait < 1000 && !done_ && IsWindow(box); ++wait) Sleep(10);
                  i = 0;
              }
          }) {}
    ~DialogDriver() {
        done_ = true;
        thread_.join();
    }
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    bool Found() const { return answered_ > 0; }
    int Answered() const { return answered_; }

  private:
    std::atomic<bool> done_{false};
    std::atomic<int> answered_{0};
    std::thread thread_;
};

}  // namespace parcelo::testing
