#pragma once

// The pages of the workspace views, supplied by their screens. A screen registers a maker for its
// view number (views.h) once per engine, where the application is assembled; every workspace frame
// of that engine then asks the maker for the page whenever it shows the view. A view nobody supplies
// shows the frame's page with the view's title.
//
// A page is made when the frame first switches to its view or tab. A page its maker marks as kept
// while away (`mvMarkKeptWhileAway`, app/ui/mv_page.h) is put aside when the user leaves it and shown
// again when the user comes back; any other page is made afresh each time, so what must outlive a
// switch (scroll position, open forms, per-frame choices) belongs to an object kept by the frame.
// The frame attaches its insets to the page with `MvTopInset` (app/ui/mv_page.h): the top bar's
// height and the bottom room kept for floating controls, updated on every rebuild.

#include <QObject>

#include <functional>
#include <map>

class QWidget;

namespace zidurez {

class AppContext;
class WorkspaceFrame;

class ViewPages : public QObject {
    Q_OBJECT
public:
    // Makes the page of a view for a frame; the page is a child of `parent`.
    using Maker = std::function<QWidget *(WorkspaceFrame *frame, QWidget *parent)>;

    // The registry of the engine's context, made on first use and owned by the context. Null context:
    // null.
    static ViewPages *of(AppContext *context);

    // Replaces the maker of a view; an empty maker removes it.
    void set(int view, Maker maker);
    bool has(int view) const { return m_makers.count(view) > 0; }
    // The page of `view`, or null when nobody supplies it.
    QWidget *make(int view, WorkspaceFrame *frame, QWidget *parent) const;

private:
    explicit ViewPages(QObject *parent) : QObject(parent) {}
    std::map<int, Maker> m_makers;
};

// Registers the pages of every screen built into the application; the start-up calls it once per
// engine before the first frame is made.
void installViewPages(AppContext *context);

} // namespace zidurez
