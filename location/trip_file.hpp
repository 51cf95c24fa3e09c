#pragma once
// The trips' file in the data folder ("trips.txt"), replaced whole by the storage as the
// settings file is. A file that is not a trips file is kept aside, once, and the trips start
// from zero; a save that fails is logged once until one works again.
#include <string>

#include "location/trip_book.hpp"

namespace cruscotto {

class Component;

namespace location {

class TripFile {
public:
    static std::string pathIn(const std::string& dataDirectory) {
        return dataDirectory + TripBook::fileName;
    }
    // What the file holds; empty trips when there is none or it is damaged.
    TripBook read(const Component& owner);
    void save(const Component& owner, const TripBook& book);

private:
    bool failing_ = false;
};

}  // namespace location
}  // namespace cruscotto
