#pragma once
// Owners for what GLib hands over: an error and a string it allocated.

#include <glib.h>

#include <memory>

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GTextFree {
  void operator()(gchar* text) const { g_free(text); }
};
using GTextPtr = std::unique_ptr<gchar, GTextFree>;
