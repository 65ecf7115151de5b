#pragma once
// The running-time text of the video cells of the photo picker.

#include <string>

#include "foundation/Calendar.h"

// Years, months, days, hours, minutes and seconds between now and now plus `interval`
// seconds, in the main loop's calendar.
foundation::DateComponents componetsWithTimeInterval(double interval);

// "m:ss" below one hour, else "h:mm:ss", of the duration rounded to whole seconds: 65.4 s
// reads "1:05", 59.6 s "1:00", 3725 s "1:02:05". Whole days are not counted in the hours.
std::string timeDescriptionOfTimeInterval(double interval);
