#pragma once

class TImageList;

// The banner icons by index, once appended to an empty list.
enum TNotificationImage : int { niInformation, niWarning, niSuccess, niError };

// Appends the four white 24 by 24 banner icons to AImages, in the order of TNotificationImage.
void AddNotificationIcons(TImageList *AImages);
