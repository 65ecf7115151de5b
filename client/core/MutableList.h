#pragma once
// A model's list field: absent (null pointer) until something is put in it, then one
// list shared by everyone who holds it, so a screen that appends to a record's list
// changes the record's list.

#include <memory>
#include <vector>

template <class T>
using MutableList = std::shared_ptr<std::vector<std::shared_ptr<T>>>;

template <class T>
MutableList<T> makeMutableList() {
    return std::make_shared<std::vector<std::shared_ptr<T>>>();
}
