#pragma once
// The grade names of the campus class menu.

#include <string>

class ZJUtils {
  public:
    // "小一年级" (1) ... "高三年级" (12); the empty text for any other index.
    static std::string createGradeNameWithGradeIndex(long long index);
};
