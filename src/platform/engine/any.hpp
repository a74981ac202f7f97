#pragma once
// Type-erased data handed to screens and popups, with a type test.
#include <any>
#include <memory>

namespace vk {

using Data = std::any;

template <class T>
bool DataIs(const Data& d) {
    return d.type() == typeid(T);
}

// The held value if it is a T, else nullptr.
template <class T>
T* DataAs(Data& d) {
    return std::any_cast<T>(&d);
}
template <class T>
const T* DataAs(const Data& d) {
    return std::any_cast<T>(&d);
}

}  // namespace vk
