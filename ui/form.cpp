#include "ui/form.h"

#include <commctrl.h>

#include <stdexcept>

#include "ui/button.h"
#include "ui/cursors.h"
#include "ui/region.h"
#include "ui/text.h"

namespace parcelo::ui {
namespace {

constexpr wchar_t kFormClass[] = L"ParceloForm";
constexpr wchar_t kPanelClass[] = L"ParceloPanel";

void RegisterContainerClass(HINSTANCE instance, const wchar_t* name) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Container::WindowProcedure;
    wc.hInstance = instance;
    wc.hCursor = SystemCursor(IDC_ARROW);
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

}  // namespace

void Form::RegisterClasses(HINSTANCE instance) {
    RegisterContainerClass(instance, kFormClass);
    RegisterContainerClass(instance, kPanelClass);
}

const wchar_t* Form::PanelClassName() { return kPanelClass; }

Form* Form::FromHandle(HWND handle) {
    wchar_t name[32];
    if (!handle || !GetClassNameW(handle, name, 32) || lstrcmpW(name, kFormClass) != 0)
        return nullptr;
    return static_cast<Form*>(
        reinterpret_cast<Container*>(GetWindowLongPtrW(handle, GWLP_USERDATA)));
}

Form::Form(Application& app) : Container(this), app_(app) {
    defaultFont_ = std::make_unique<Font>(FontSpec::Points("MS Sans Serif", 8));
}

Form::~Form() {
    if (Handle()) DestroyWindow(Handle());
}

void Form::CreateForm(std::string_view caption, BorderStyle border, int clientWidth,
                      int clientHeight) {
    DWORD style = WS_CLIPCHILDREN;
    DWORD exStyle = WS_EX_CONTROLPARENT;
    switch (border) {
        case BorderStyle::kSingle:
            style |= WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
            break;
        case BorderStyle::kDialog:
            style |= WS_CAPTION | WS_SYSMENU;
            exStyle |= WS_EX_DLGMODALFRAME;
            break;
        case BorderStyle::kNone:
            style |= WS_POPUP;
            break;
    }
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    HWND hwnd =
        CreateWindowExW(exStyle, kFormClass, Widen(caption).c_str(), style, x, y, width, height,
                        nullptr, nullptr, app_.Instance(), static_cast<Container*>(this));
    if (!hwnd) throw std::runtime_error("Cannot create the window");
}

std::string Form::Caption() const {
    wchar_t buffer[1024];
    const int n = GetWindowTextW(Handle(), buffer, 1024);
    return Narrow(std::wstring_view(buffer, static_cast<size_t>(n)));
}

void Form::SetCaption(std::string_view caption) {
    SetWindowTextW(Handle(), Widen(caption).c_str());
}

void Form::SetIcon(const wchar_t* name) {
    auto load = [&](int metricX, int metricY) {
        return reinterpret_cast<LPARAM>(LoadImageW(app_.Instance(), name, IMAGE_ICON,
                                                   GetSystemMetrics(metricX),
                                                   GetSystemMetrics(metricY), LR_SHARED));
    };
    SendMessageW(Handle(), WM_SETICON, ICON_BIG, load(SM_CXICON, SM_CYICON));
    SendMessageW(Handle(), WM_SETICON, ICON_SMALL, load(SM_CXSMICON, SM_CYSMICON));
}

void Form::SetDefaultButton(Button& button) {
    defaultButton_ = &button;
    button.SetDefaultStyle(true);
}

void Form::SetCancelButton(Button& button) { cancelButton_ = &button; }

void Form::SetShowHint(bool show) {
    showHint_ = show;
    if (tooltip_) SendMessageW(tooltip_, TTM_ACTIVATE, show, 0);
}

void Form::AddHint(HWND toolParent, UINT_PTR toolId, const RECT* area, const std::string& text) {
    if (!tooltip_) {
        tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                   WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Handle(), nullptr,
                                   app_.Instance(), nullptr);
        SendMessageW(tooltip_, TTM_ACTIVATE, showHint_, 0);
    }
    std::wstring wide = Widen(text);
    TTTOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;  // accepted by every version of the common controls
    info.uFlags = TTF_SUBCLASS | (area ? 0u : static_cast<UINT>(TTF_IDISHWND));
    info.hwnd = toolParent;
    info.uId = toolId;
    if (area) info.rect = *area;
    info.lpszText = wide.data();
    SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void Form::RemoveHint(HWND toolParent, UINT_PTR toolId) {
    if (!tooltip_) return;
    TTTOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = toolParent;
    info.uId = toolId;
    SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void Form::SetAlphaBlend(BYTE opacity) {
    SetWindowLongW(Handle(), GWL_EXSTYLE, GetWindowLongW(Handle(), GWL_EXSTYLE) | WS_EX_LAYERED);
    SetLayeredWindowAttributes(Handle(), 0, opacity, LWA_ALPHA);
}

void Form::SetRegion(Region&& region) { SetWindowRgn(Handle(), region.Release(), TRUE); }

void Form::Show() {
    ShowWindow(Handle(), SW_SHOWNORMAL);
    UpdateWindow(Handle());
}

void Form::Close() {
    if (handlerDepth_ > 0) {
        closePending_ = true;
        return;
    }
    if (Handle()) DestroyWindow(Handle());
}

void Form::Fire(const std::function<void()>& handler) {
    if (!handler) return;
    ++handlerDepth_;
    Guard(handler);
    if (--handlerDepth_ == 0 && closePending_) {
        closePending_ = false;
        Close();
    }
}

void Form::PressButton(Button* button) {
    if (button && button->Visible() && button->Enabled()) button->Click();
}

LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            Close();
            return 0;
        case WM_DESTROY:
            app_.FormDestroyed(*this);
            break;
        case DM_GETDEFID:
            if (defaultButton_) return MAKELRESULT(defaultButton_->Id(), DC_HASDEFID);
            return 0;
        case WM_COMMAND:
            // Enter and Esc from the dialog keyboard interface, not sent by a control of ours.
            if (!Control::FromHandle(reinterpret_cast<HWND>(lParam))) {
                const WORD id = LOWORD(wParam);
                if (id == IDOK || (defaultButton_ && id == defaultButton_->Id()))
                    PressButton(defaultButton_);
                else if (id == IDCANCEL)
                    PressButton(cancelButton_);
                return 0;
            }
            break;
        case WM_ACTIVATE:
            // The dialog keyboard interface does not restore the focus by itself.
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus && IsChild(Handle(), focus)) lastFocus_ = focus;
            } else if (lastFocus_ && IsWindow(lastFocus_)) {
                SetFocus(lastFocus_);
                return 0;
            }
            break;
        default:
            break;
    }
    return Container::HandleMessage(message, wParam, lParam);
}

}  // namespace parcelo::ui
