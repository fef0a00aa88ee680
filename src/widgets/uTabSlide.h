#pragma once

#include "widgets/uPageControl.h"

class QTabWidget;

// Changes the page of ATabs to APage with a slide. The tab bar and the pages change at once (so
// `currentWidget()` is APage on return and the new page takes input); over it a picture of the
// old page slides out while a picture of the new one slides in, for AMilliseconds. A hidden
// control, a zero duration or the page already shown change it at once. A slide under way ends
// when the next change starts.
void SlideToTab(QTabWidget *ATabs, QWidget *APage, TTabTransitionDirection ADirection,
                int AMilliseconds = 250);
