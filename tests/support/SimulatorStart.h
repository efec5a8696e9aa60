#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ServicesSimulator.h"
#include "SimOptions.h"

namespace updatedeck::testing {

// Starts the services simulator in this process on ports the system picks, so that test
// programs run side by side and beside a simulator started by hand. The data folder is the one
// `options` names; left at the default it is cleared (everything in memory), so that no test
// writes into the folder it runs in. `simulator` is the running simulator, or null with the
// reason in the result:
//
//     ASSERT_TRUE(StartSimulatorOnFreePorts(simulator, options));
::testing::AssertionResult StartSimulatorOnFreePorts(
    std::unique_ptr<sim::ServicesSimulator>& simulator, sim::SimOptions options = {});

// The URL table file (UrlXiaFa.ini) as endpoint discovery leaves it, every entry pointing at
// the running simulator's services and download servers.
std::string UrlTableFile(sim::ServicesSimulator& simulator);

}  // namespace updatedeck::testing
