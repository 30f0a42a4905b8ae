/*
 * Fetches the property in one Xlib request and scans the returned items for the value, freeing the
 * reply on every return.
 */
#include "x11/property_list.h"

#include <memory>
#include <span>

bool PropertyListHolds(Display* display, Window window, Atom property, Atom type, unsigned long value, long longest) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* raw = nullptr;
  const int status =
      XGetWindowProperty(display, window, property, 0, longest, False, type, &actualType, &format, &count, &left, &raw);
  const std::unique_ptr<unsigned char, XFreer> data(raw);
  // Success alone proves little: for an absent property Xlib also returns it, with type None,
  // format 0 and no data.
  if (status != Success || actualType != type || format != 32 || !data) return false;
  // Format 32 comes back as longs, whatever their size.
  const std::span<const unsigned long> items(reinterpret_cast<const unsigned long*>(data.get()), count);
  for (const unsigned long item : items) {
    if (item == value) return true;
  }
  return false;
}
