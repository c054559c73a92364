#pragma once
// Marker on every station (repair bay, fuel station): what it serves and whether it is busy. The
// tow hook docks a car only at a station of the car's kind that is not in use.
#include "platform/core/Behaviour.h"
#include "platform/core/Reflect.h"
#include "service/ServiceTypes.h"

class Service_Type : public rs::Behaviour {
public:
    ServiceTypes type = ServiceTypes::Wheels;  // scene data
    bool inUse = false;                        // busy with a car

    void Reflect(rs::Fields& f) override;
};
