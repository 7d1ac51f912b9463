// A window that holds controls: the form itself, a tab sheet, a notebook page.
//
// It paints its background and its graphic (windowless) controls, gives those controls their
// mouse events and cursor, and hands the notifications of its windowed children back to them.
#pragma once

#include <windows.h>

#include <vector>

namespace parcelo::ui {

class Form;
class GraphicControl;

class Container {
  public:
    virtual ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    HWND ClientHandle() const { return clientHandle_; }
    Form& HostForm() const { return *hostForm_; }

    // Background colour of the client area (default: the system's dialog face colour).
    void SetBackgroundColor(COLORREF color);

    // Graphic controls register here on creation; they are painted in registration order,
    // so later ones lie on top.
    void AddGraphic(GraphicControl& control);
    void RemoveGraphic(GraphicControl& control);
    void InvalidateArea(const RECT& area);
    // Lays the graphic controls out again for the form's resolution.
    void ApplyDpiToGraphics();

    // The window procedure of the layer's own window classes (forms and panels). The
    // creation parameter is the Container; every exception ends in the error box.
    static LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  protected:
    // `hostForm` is the form the container belongs to (the form passes itself); a panel
    // learns it when it is placed on its parent.
    explicit Container(Form* hostForm = nullptr) : hostForm_(hostForm) {}
    void SetHostForm(Form& hostForm) { hostForm_ = &hostForm; }
    // Messages of the container's window; the default handles painting, graphic controls,
    // cursors and reflection, and passes the rest to DefWindowProcW.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  private:
    void Paint();
    GraphicControl* GraphicAt(int x, int y) const;
    void MouseMoved(int x, int y);
    void MouseLeft();
    bool SetCursorFor(HWND target, WORD hitTest);

    Form* hostForm_;
    HWND clientHandle_ = nullptr;
    COLORREF background_ = CLR_INVALID;
    std::vector<GraphicControl*> graphics_;
    GraphicControl* hot_ = nullptr;      // graphic control under the mouse
    GraphicControl* pressed_ = nullptr;  // graphic control the left button went down on
};

}  // namespace parcelo::ui
