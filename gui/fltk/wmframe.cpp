/*
 * Reads the window manager's state through Xlib on FLTK's display. Wm_Running checks whether any
 * client holds substructure redirection on the root window. Wm_FrameOf first reads the window's
 * _NET_FRAME_EXTENTS property; failing that, it climbs to the window's ancestor among the root's
 * children and derives the frame from that ancestor's outer rectangle and the window's own
 * position on the root.
 */
#include "gui/fltk/wmframe.h"

#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>

bool Wm_Running() {
  XWindowAttributes root;
  if (!XGetWindowAttributes(fl_display, RootWindow(fl_display, fl_screen), &root)) return false;
  // all_event_masks joins every client's selection on the root, and only one client at a time may
  // hold SubstructureRedirectMask.
  return (root.all_event_masks & SubstructureRedirectMask) != 0;
}

// _NET_FRAME_EXTENTS: left, right, top, bottom.
static bool NetFrameExtents(Window xid, GuiFrame* frame) {
  // With only_if_exists True no atom is created; None means no client has named it, so no window
  // carries it.
  const Atom extents = XInternAtom(fl_display, "_NET_FRAME_EXTENTS", True);
  if (extents == None) return false;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(fl_display, xid, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
      Success)
    return false;
  const bool ok = data && type == XA_CARDINAL && format == 32 && count == 4;
  if (ok) {
    const long* v = reinterpret_cast<const long*>(data);  // format 32 comes as long
    *frame = {static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3])};
  }
  // A reply of the wrong type or size still allocates data, so it is freed whatever ok is.
  if (data) XFree(data);
  return ok;
}

// The window's ancestor among the root window's children: the window
// manager's frame, or the window itself when it has none.
static Window TopLevel(Window xid) {
  for (;;) {
    Window root, parent, *children = nullptr;
    unsigned int count;
    if (!XQueryTree(fl_display, xid, &root, &parent, &children, &count)) return xid;
    if (children) XFree(children);
    // A window that is a direct child of the root (parent == root) ends the climb.
    if (parent == root || parent == None) return xid;
    xid = parent;
  }
}

// A window's rectangle on the screen, its border included.
static bool OuterRect(Window xid, GuiRect* r) {
  Window root, child;
  int x, y;
  unsigned int w, h, border, depth;
  if (!XGetGeometry(fl_display, xid, &root, &x, &y, &w, &h, &border, &depth)) return false;
  int sx, sy;
  if (!XTranslateCoordinates(fl_display, xid, root, 0, 0, &sx, &sy, &child)) return false;
  const int b = static_cast<int>(border);
  *r = {sx - b, sy - b, static_cast<int>(w) + 2 * b, static_cast<int>(h) + 2 * b};
  return true;
}

bool Wm_FrameOf(Fl_Window* w, GuiFrame* frame) {
  if (!w->shown()) return false;
  const Window xid = fl_xid(w);
  if (NetFrameExtents(xid, frame)) return true;
  const Window top = TopLevel(xid);
  // A window that is still a child of the root has not been reparented, so it has no frame yet.
  if (top == xid) return false;
  Window child;
  int cx, cy;
  if (!XTranslateCoordinates(fl_display, xid, RootWindow(fl_display, fl_screen), 0, 0, &cx, &cy, &child)) return false;
  GuiRect outer;
  if (!OuterRect(top, &outer)) return false;
  *frame = UI_FrameAround({cx, cy, w->w(), w->h()}, outer);
  return true;
}
