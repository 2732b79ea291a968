// The simple name of a C++ type, without namespaces ("lab::IDataManager" -> "IDataManager"). The
// installers' log lines, the data store's preference keys and its error texts are built from it.
#pragma once

#include <string>
#include <typeinfo>

namespace lab {

std::string SimpleTypeName(const std::type_info& type);

template <class T>
const std::string& SimpleTypeName() {
    static const std::string name = SimpleTypeName(typeid(T));
    return name;
}

}  // namespace lab
