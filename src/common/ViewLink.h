#pragma once

class ViewLinkBase;

// Base of a view interface that a model keeps a pointer to. Whichever of the two goes first, the
// other is told: a view destroyed before its model detaches itself, and a model destroyed before
// its view leaves nothing behind in the view.
class LinkedView
{
public:
    LinkedView() = default;
    LinkedView(const LinkedView&) = delete;
    LinkedView& operator=(const LinkedView&) = delete;
    virtual ~LinkedView();

private:
    friend class ViewLinkBase;
    ViewLinkBase* m_link = nullptr;
};

class ViewLinkBase
{
public:
    ViewLinkBase() = default;
    ViewLinkBase(const ViewLinkBase&) = delete;
    ViewLinkBase& operator=(const ViewLinkBase&) = delete;
    ~ViewLinkBase() { attach(nullptr); }

protected:
    // A view attached here leaves the model it was attached to before.
    void attach(LinkedView* view);
    LinkedView* linked() const { return m_view; }

private:
    friend class LinkedView;
    LinkedView* m_view = nullptr;
};

// The model's side: a pointer to its view that becomes null when the view is destroyed.
template <class View> class ViewLink : public ViewLinkBase
{
public:
    void set(View* view) { attach(view); }
    View* get() const { return static_cast<View*>(linked()); }
    View* operator->() const { return get(); }
    explicit operator bool() const { return linked() != nullptr; }
};
