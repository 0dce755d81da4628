#pragma once
// The open window of a module window class that the program opens at most once. The class
// derives from SingleWindow<itself> after its QWidget base: the base constructor makes the
// window the open one, and the window stops being it once its own destructor and members are
// done, before its child widgets go, unless a newer window of the class has taken its place.
// The module's lookup and refresh functions ask `current()`, null while no such window exists.

namespace pelmora::ui {

template <class Window>
class SingleWindow {
public:
    // The open window of the class; null when there is none.
    static Window* current() { return open_ ? static_cast<Window*>(open_) : nullptr; }

    SingleWindow(const SingleWindow&) = delete;
    SingleWindow& operator=(const SingleWindow&) = delete;

protected:
    SingleWindow() { open_ = this; }
    ~SingleWindow() {
        if (open_ == this) open_ = nullptr;
    }

private:
    inline static SingleWindow* open_ = nullptr;
};

}  // namespace pelmora::ui
