#pragma once
// The simulated operator as trovu-sim assembles it, with the parts a launch talks to: the bus
// server and the city list, signed as the program's protocol settings say.
#include "protocol/ProtocolSettings.h"
#include "sim/lib/BusServer.h"
#include "sim/lib/CityListService.h"
#include "sim/lib/Operator.h"

#include <memory>

struct LaunchSimulator {
    std::unique_ptr<sim::Operator> simulated;
    BusServer* bus = nullptr;
    CityListService* cityList = nullptr;

    LaunchSimulator() {
        const auto settings = ProtocolSettings::load(ProtocolSettings::defaultPath());
        sim::Operator::Options options;
        options.signText = settings ? settings->signText : QString();
        options.parts = sim::Operator::Bus | sim::Operator::CityList;
        simulated = sim::Operator::create(options);
        if (!simulated || !simulated->listen()) return;
        bus = simulated->bus();
        cityList = simulated->cityList();
    }
    [[nodiscard]] bool ok() const { return bus && cityList && bus->port() != 0 && cityList->port() != 0; }
};
