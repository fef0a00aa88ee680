#pragma once

// The program's bundled resources: the "Nunito Sans" font and the icons and logos, all under
// ":/fonts/" and ":/icons/" (see monitor_resources.qrc).
//
// Registers the resources and adds the bundled fonts to the application's font database. Call
// once at start-up, after the application object exists and before any window is created.
// Returns false when a font could not be added (the windows then fall back to the system font).
bool LoadApplicationFonts();
