// What one run of the benchmark measured.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "floors.h"
#include "stats.h"

namespace bench {

struct Results {
    int runs = 0;     // timed drops and starts of each kind
    int hoverMs = 0;  // how long the source hovers before XdndDrop, where it does

    // One URI, no other client.
    Spread enterToArrow;                 // XdndDrop at once on XdndStatus
    Spread dropToArrow;                  // XdndDrop after the hover
    int hoverDrops = 0, prefetched = 0;  // of those, the drops whose data was asked for early

    struct UriRow {
        int uris = 0;
        Spread enter, drop;
    };
    std::vector<UriRow> byUris;
    struct ClientsRow {
        int clients = 0;
        Spread enter;
    };
    std::vector<ClientsRow> byClients;

    Spread startToMapped;  // moxel spawned to its icon mapped
    int memoryStarts = 0;
    Spread moxelRss, moxelDirty, guardianRss, guardianDirty;  // KiB, at rest after a drop
    bool fltkShared = false, stdcxxShared = false;            // mapped from their shared objects

    // Through the counting proxy.
    int countedDrops = 0;
    Spread arrowRoundTrips, arrowRequests, otherRoundTrips;  // per drop
    double arrowRoundTripsMax = 0;
    double arrowConnectionsOpened = 0;  // new arrow connections a drop, on average
    std::uint64_t arrowErrors = 0;
    std::uint64_t startRoundTrips = 0;  // all of moxel's connections, spawn to icon mapped
    int startConnections = 0;
    // By the request waited for: on the arrow connection, per counted drop; at the start, all.
    std::vector<std::pair<std::string, double>> arrowRoundTripsBy, startRoundTripsBy;

    Spread xsetrootExit;      // spawned to its exit
    Spread xsetrootNotified;  // spawned to the root's new cursor notified
    int xsetrootNotifiedRuns = 0;
    Spread xsetrootRss, xsetrootDirty, xsetrootPeak;  // KiB, at its exit

    Floors floors;  // what moxel's start and memory are up against
};

}  // namespace bench
