/*
 * Saves and restores a page: the constructor overwrites the other page with a copy, and the
 * destructor copies it back.
 */
#include "display/aside.h"

#include <exception>

#include "platform/screen.h"

ScreenAside::ScreenAside()
    : shown_(visiblePageIndex()), work_(workPageIndex()), exceptions_(std::uncaught_exceptions()) {
    copyPage(shown_, 1 - shown_);
    setWorkPage(shown_);
}

ScreenAside::~ScreenAside() {
    if (std::uncaught_exceptions() > exceptions_) return;
    copyPage(1 - shown_, shown_);
    setWorkPage(work_);
}
