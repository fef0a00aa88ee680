#pragma once

// Registers the dialog service of the platform the program runs on: the native one on Windows,
// the portable one elsewhere. Call before any window exists.
void RegisterDialogServices();
