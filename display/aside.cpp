#include "display/aside.h"

#include "platform/screen.h"

ScreenAside::ScreenAside() : shown_(visiblePageIndex()), work_(workPageIndex()) {
    copyPage(shown_, 1 - shown_);
    setWorkPage(shown_);
}

ScreenAside::~ScreenAside() {
    copyPage(1 - shown_, shown_);
    setWorkPage(work_);
}
