/*
 * Forms and panels share one registered window procedure. A Form creates its top-level window at
 * the monitor's resolution and sends Enter, Esc, Tab and dialog-manager commands to its default
 * and cancel buttons or controls. Handlers run through Fire, which counts nesting, so a Close
 * inside a handler only marks the form until the outermost handler returns. The focus is
 * remembered on deactivation and put back on activation. A change of resolution remakes the
 * default font, resizes the frame and lays every child out again.
 */
#include "ui/form.h"

#include <commctrl.h>

#include "platform/exception.h"
#include "ui/button.h"
#include "ui/cursors.h"
#include "ui/graphic_control.h"
#include "ui/region.h"
#include "ui/tab_order.h"
#include "ui/text.h"

namespace parcelo::ui {
namespace {

constexpr wchar_t kFormClass[] = L"ParceloForm";
constexpr wchar_t kPanelClass[] = L"ParceloPanel";

// Forms and panels differ only in their class name, which is how FromHandle tells a form apart.
void RegisterContainerClass(HINSTANCE instance, const wchar_t* name) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Container::WindowProcedure;
    wc.hInstance = instance;
    wc.hCursor = SystemCursor(IDC_ARROW);
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

// Lays a control of ours out again for its form's new resolution (every window below the form).
BOOL CALLBACK ApplyDpiToChild(HWND child, LPARAM) {
    // Windows that are not controls of ours give no Control and are skipped; returning TRUE keeps
    // the walk going over every descendant.
    if (Control* control = Control::FromHandle(child)) control->ApplyDpi();
    return TRUE;
}

}  // namespace

void Form::RegisterClasses(HINSTANCE instance) {
    RegisterContainerClass(instance, kFormClass);
    RegisterContainerClass(instance, kPanelClass);
}

const wchar_t* Form::PanelClassName() { return kPanelClass; }

Form* Form::FromHandle(HWND handle) {
    wchar_t name[32];
    // Only windows of the form class are cast, because panels share the procedure but are not
    // Forms; a class name of 32 characters or more is cut and cannot match.
    if (!handle || !GetClassNameW(handle, name, 32) || lstrcmpW(name, kFormClass) != 0)
        return nullptr;
    return static_cast<Form*>(
        reinterpret_cast<Container*>(GetWindowLongPtrW(handle, GWLP_USERDATA)));
}

Form::Form(Application& app) : Container(this), app_(app) {
    // The font starts at the design resolution; CreateForm and ChangeDpi remake it at the window's
    // resolution.
    defaultFont_ = std::make_unique<Font>(FontSpec::Points("MS Sans Serif", 8));
}

Form::~Form() {
    if (Handle()) DestroyWindow(Handle());
}

void Form::CreateForm(std::string_view caption, BorderStyle border, int clientWidth,
                      int clientHeight) {
    DWORD style = WS_CLIPCHILDREN;
    // WS_EX_CONTROLPARENT lets the dialog keyboard interface step into the form's child
    // containers.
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
    // The unscaled size is kept so that every later change of resolution scales from the design
    // size and rounding never compounds.
    clientWidth_ = clientWidth;
    clientHeight_ = clientHeight;
    dpi_ = ScreenDpi();
    if (dpi_ != kDesignDpi) defaultFont_ = std::make_unique<Font>(defaultFont_->Spec(), dpi_);
    const RECT frame =
        FrameForClient(Scale(clientWidth), Scale(clientHeight), style, exStyle, dpi_);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // Centred on the primary screen from the frame size at the system resolution.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    HWND hwnd =
        CreateWindowExW(exStyle, kFormClass, Utf8ToWide(caption).c_str(), style, x, y, width,
                        height, nullptr, nullptr, app_.Instance(), static_cast<Container*>(this));
    if (!hwnd) throw platform::Exception("Cannot create the window");
    // Centred on a monitor of another resolution than the system's.
    const int windowDpi = WindowDpi(hwnd);
    // With no suggested rectangle, ChangeDpi keeps the resized window centred where it was.
    if (windowDpi != dpi_) ChangeDpi(windowDpi, nullptr);
}

void Form::ChangeDpi(int dpi, const RECT* suggested) {
    HWND hwnd = Handle();
    dpi_ = dpi;
    // The old font goes only when every control has the new one.
    const std::unique_ptr<Font> oldFont = std::move(defaultFont_);
    defaultFont_ = std::make_unique<Font>(oldFont->Spec(), dpi_);
    const RECT frame = FrameForClient(Scale(clientWidth_), Scale(clientHeight_),
                                      static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)),
                                      static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)), dpi_);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    RECT now;
    GetWindowRect(hwnd, &now);
    // Without a suggested rectangle the new frame is centred on the old one: a 400-wide window
    // that becomes 500 wide moves left by 50.
    const int x = suggested ? suggested->left : now.left + (now.right - now.left - width) / 2;
    const int y = suggested ? suggested->top : now.top + (now.bottom - now.top - height) / 2;
    SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // Graphics are rescaled first, then every child window, then DpiChanged runs; the redraw comes
    // last so that one repaint shows the finished layout.
    ApplyDpiToGraphics();
    EnumChildWindows(hwnd, &ApplyDpiToChild, 0);
    DpiChanged();
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

std::string Form::Caption() const {
    wchar_t buffer[1024];
    // A caption longer than 1023 characters is cut; if GetWindowTextW returns 0, the result is an
    // empty string.
    const int n = GetWindowTextW(Handle(), buffer, 1024);
    return WideToUtf8(std::wstring_view(buffer, static_cast<size_t>(n)));
}

void Form::SetCaption(std::string_view caption) {
    SetWindowTextW(Handle(), Utf8ToWide(caption).c_str());
}

void Form::SetIcon(const wchar_t* name) {
    // Icons loaded with LR_SHARED belong to the system and are not destroyed here; each is loaded
    // at the system's size for big or small icons.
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

void Form::SetDefaultControl(GraphicControl& control) { defaultControl_ = &control; }

void Form::SetCancelControl(GraphicControl& control) { cancelControl_ = &control; }

void Form::SetActiveControl(Control& control) { activeControl_ = &control; }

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
        // The tooltip is created on first use and is activated or not according to any SetShowHint
        // call made before.
        SendMessageW(tooltip_, TTM_ACTIVATE, showHint_, 0);
    }
    std::wstring wide = Utf8ToWide(text);
    TTTOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;  // accepted by every version of the common controls
    // Without an area the tool is the window given as toolId (TTF_IDISHWND); with an area it is
    // that rectangle of toolParent. TTF_SUBCLASS lets the tooltip watch the tool window's mouse
    // messages itself.
    info.uFlags = TTF_SUBCLASS | (area ? 0u : static_cast<UINT>(TTF_IDISHWND));
    info.hwnd = toolParent;
    info.uId = toolId;
    if (area) info.rect = *area;
    info.lpszText = wide.data();
    // Deleting first makes a repeated AddHint replace the tool's text instead of adding a second
    // tool with the same id.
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
    // SetLayeredWindowAttributes acts only on a window with WS_EX_LAYERED; opacity 0 is invisible
    // and 255 is opaque.
    SetWindowLongW(Handle(), GWL_EXSTYLE, GetWindowLongW(Handle(), GWL_EXSTYLE) | WS_EX_LAYERED);
    SetLayeredWindowAttributes(Handle(), 0, opacity, LWA_ALPHA);
}

// After SetWindowRgn the system owns the region handle, so the Region gives it up through Release.
void Form::SetRegion(Region&& region) { SetWindowRgn(Handle(), region.Release(), TRUE); }

void Form::Show() {
    ShowWindow(Handle(), SW_SHOWNORMAL);
    // Activation has placed the focus; without it (no window manager) place it here.
    HWND focus = GetFocus();
    if (focus != Handle() && !IsChild(Handle(), focus)) {
        if (HWND first = FocusOnActivation()) SetFocus(first);
    }
    UpdateWindow(Handle());
}

void Form::Close() {
    // A running handler may still use the form, so destruction waits until Fire unwinds.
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
    // Only the outermost Fire acts on a pending close: when a handler fires another, the depth
    // goes 1, 2, 1, 0 and the window is destroyed at 0.
    if (--handlerDepth_ == 0 && closePending_) {
        closePending_ = false;
        Close();
    }
}

void Form::PressDefault(bool cancel) {
    // A button comes before a graphic control; with neither set, the key does nothing.
    if (Button* button = cancel ? cancelButton_ : defaultButton_)
        button->Press();
    else if (GraphicControl* control = cancel ? cancelControl_ : defaultControl_)
        control->Click();
}

HWND Form::FocusOnActivation() const {
    if (lastFocus_ && IsWindow(lastFocus_)) return lastFocus_;
    if (activeControl_ && activeControl_->Handle() && IsTabStop(Handle(), activeControl_->Handle()))
        return activeControl_->Handle();
    return NextTabStop(Handle(), nullptr, false);
}

namespace {

bool HasClass(HWND window, const wchar_t* name) {
    wchar_t actual[32];
    return GetClassNameW(window, actual, 32) && lstrcmpiW(actual, name) == 0;
}

// An open drop-down list at or around `window` keeps Esc and Enter: they close the list.
bool DropDownOpen(HWND window) {
    // Walks up from the key's window, because the focus may be the edit box inside a combo box;
    // the first combo box found decides.
    for (HWND w = window; w; w = GetParent(w))
        if (HasClass(w, L"ComboBox")) return SendMessageW(w, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
    return false;
}

// A multi-line edit box the user types into, which takes Enter as a new line.
bool TakesEnter(HWND window) {
    // Read-only boxes and boxes without ES_WANTRETURN leave Enter to the default button.
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    return HasClass(window, L"Edit") && (style & ES_MULTILINE) && (style & ES_WANTRETURN) &&
           !(style & ES_READONLY);
}

}  // namespace

// Returns true when the key was consumed; only WM_KEYDOWN with neither Ctrl nor Alt held is
// handled.
bool Form::HandleKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN) return false;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
    if (ctrl || alt) return false;
    switch (msg.wParam) {
        case VK_ESCAPE:
            if (DropDownOpen(msg.hwnd)) return false;
            // Never passed on: a multi-line edit box would send "close" to its page.
            PressDefault(true);
            return true;
        case VK_RETURN: {
            if (DropDownOpen(msg.hwnd) || TakesEnter(msg.hwnd)) return false;
            // A focused control of ours may take Enter itself when its Press returns true;
            // otherwise the default button or control is pressed.
            Control* focused = Control::FromHandle(msg.hwnd);
            if (!focused || !focused->Press()) PressDefault(false);
            return true;
        }
        case VK_TAB:
            SelectNext(msg.hwnd, GetKeyState(VK_SHIFT) < 0);
            return true;
        default:
            return false;
    }
}

void Form::SelectNext(HWND from, bool backward) {
    HWND next = NextTabStop(Handle(), from, backward);
    if (!next) return;
    SetFocus(next);
    // As in dialog boxes, an edit box reached by Tab has its whole text selected.
    if (HasClass(next, L"Edit")) SendMessageW(next, EM_SETSEL, 0, -1);
}

LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            // With no onCloseQuery the form may close; Close only marks the close while a handler
            // is running.
            if (!onCloseQuery || onCloseQuery()) Close();
            return 0;
        case WM_DESTROY:
            app_.FormDestroyed(*this);
            break;
        case DM_GETDEFID:
            // DC_HASDEFID in the high word tells the dialog manager that the low word holds a
            // valid default id.
            if (defaultButton_) return MAKELRESULT(defaultButton_->Id(), DC_HASDEFID);
            return 0;
        case WM_COMMAND:
            // Enter and Esc from the dialog keyboard interface, not sent by a control of ours.
            if (!Control::FromHandle(reinterpret_cast<HWND>(lParam))) {
                // IDOK or the default button's id presses the default, IDCANCEL presses cancel,
                // and any other outside id is consumed with no effect.
                const WORD id = LOWORD(wParam);
                if (id == IDOK || (defaultButton_ && id == defaultButton_->Id()))
                    PressDefault(false);
                else if (id == IDCANCEL)
                    PressDefault(true);
                return 0;
            }
            break;
        case WM_ACTIVATE:
            // The dialog keyboard interface does not restore the focus by itself.
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                // Only a focus inside this form is remembered; a focus elsewhere keeps the
                // previous choice.
                if (focus && IsChild(Handle(), focus)) lastFocus_ = focus;
            } else if (HWND focus = FocusOnActivation()) {
                SetFocus(focus);
                // Returning 0 keeps DefWindowProc from moving the focus again during activation.
                return 0;
            }
            break;
        case WM_DPICHANGED:
            // The new resolution is in HIWORD(wParam), and lParam points to the window rectangle
            // the system suggests.
            ChangeDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
            return 0;
        // A non-zero LOWORD(lParam) means wParam is the window to focus; otherwise a non-zero
        // wParam means a step to the previous tab stop.
        case WM_NEXTDLGCTL:
            // Sent by multi-line edit boxes on Tab (through their page) and by dialog code.
            if (LOWORD(lParam))
                SetFocus(reinterpret_cast<HWND>(wParam));
            else
                SelectNext(GetFocus(), wParam != 0);
            return 0;
        default:
            break;
    }
    return Container::HandleMessage(message, wParam, lParam);
}

}  // namespace parcelo::ui
