#pragma once

#include <QString>

// A private PostgreSQL server for the tests that need one: a cluster made by
// initdb in a temporary folder, reached only through a Unix socket there,
// started on first use and stopped when the test program ends. The server
// refuses to run as root, so under root it runs as the "postgres" user.
namespace TPgTestCluster {

// The address of a new, empty database on the cluster; fails the test (and
// returns an empty text) when the cluster cannot be started.
QString newDatabase();

}  // namespace TPgTestCluster
