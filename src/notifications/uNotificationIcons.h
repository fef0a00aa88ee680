#pragma once

class TImageList;

// Appends the four white 24 by 24 banner icons to AImages, in the order banners refer to them:
// information, warning, success, error (indices 0 to 3 of an empty list).
void AddNotificationIcons(TImageList *AImages);
