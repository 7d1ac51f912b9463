// Builder file-list benchmark (not a test): the real builder window, in-process under Wine and
// shown, opens distribution profiles of 1,000 and 3,000 rows and adds 300 files through the
// add-files button, the dialogs answered by a script. Prints the wall time of each until the
// list is drawn, the median of three runs, each in a new window. Goal: the 3,000-row profile opens
// in under 2 s.
//
//   builder_list_bench WORK\      (WORK holds rows1000.pcl, rows3000.pcl and add300.txt, the
//                                  files to add one per line; bench/builder_list.sh makes them)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "builder/unit1.h"
#include "ui/application.h"
#include "ui/text.h"

namespace {

// Answers every file dialog with the next queued choice and every message box with OK.
class Script : public parcelo::ui::DialogService {
  public:
    std::deque<std::vector<std::string>> answers;
    bool RunFileDialog(HWND, parcelo::ui::FileDialog& dialog) override {
        if (answers.empty()) return false;
        dialog.files = answers.front();
        dialog.fileName = dialog.files.empty() ? std::string() : dialog.files.front();
        answers.pop_front();
        return true;
    }
    int ShowMessageBox(HWND, const std::string& text, const std::string&, UINT) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        return IDOK;
    }
};

double Seconds() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace parcelo;
    if (argc != 2) return 2;
    const std::string work = argv[1];  // ANSI
    std::vector<std::string> toAdd;
    std::ifstream list(work + "add300.txt");
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) toAdd.push_back(ui::FromAnsi(line));

    ui::Application app(GetModuleHandleW(nullptr));
    app.SetTitle("Parcelo");
    Script script;
    app.SetDialogs(&script);

    struct Job {
        const char* what;
        std::vector<std::string> answer;
        void (builder::TForm1::*handler)();
        int rows;
    };
    const Job jobs[] = {
        {"open a profile of 1,000 rows",
         {ui::FromAnsi(work + "rows1000.pcl")},
         &builder::TForm1::Button2Click,
         1000},
        {"open a profile of 3,000 rows",
         {ui::FromAnsi(work + "rows3000.pcl")},
         &builder::TForm1::Button2Click,
         3000},
        {"add 300 files", toAdd, &builder::TForm1::Button6Click, 300},
    };
    for (const Job& job : jobs) {
        std::vector<double> times;
        int icons = 0;
        for (int run = 0; run < 3; ++run) {
            // A fresh window each time: nothing known yet about the files' icons.
            builder::TForm1 form(app, work);
            form.Show();
            app.ProcessMessages();
            script.answers.push_back(job.answer);
            const double start = Seconds();
            (form.*job.handler)();
            UpdateWindow(form.Handle());  // the list drawn, as the user sees it
            app.ProcessMessages();
            times.push_back(Seconds() - start);
            if (form.ListView1.RowCount() != job.rows) {
                std::printf("%s: %d rows instead of %d\n", job.what, form.ListView1.RowCount(),
                            job.rows);
                return 1;
            }
            icons = form.ImageList2.Count();
        }
        std::sort(times.begin(), times.end());
        std::printf("%-30s %6.2f s  (runs %.2f %.2f %.2f), %d icons\n", job.what, times[1],
                    times[0], times[1], times[2], icons);
    }
    return 0;
}
