#pragma once

#include <memory>
#include <string>
#include <vector>

#include "assets.h"
#include "http_server.h"
#include "logger.h"
#include "server_config.h"
#include "statement_shapes.h"

namespace tableserver {

class ConnectionPool;
class CatalogStore;
class DeviceAccounts;
class TableService;
class SqlService;

// The three logical servers, each on its own port with its own database,
// sharing the download tokens and the list of accepted statements.
class TableServer {
  public:
    TableServer(ServerConfig config, Logger& log);
    ~TableServer();
    TableServer(const TableServer&) = delete;
    TableServer& operator=(const TableServer&) = delete;

    // Reads each database's catalogue, binds every port and starts serving.
    bool start(std::string& error);
    void stop();
    // The port the logical server listens on (0 "main", 1 "sub", 2 "subex").
    int port(size_t index) const;

  private:
    struct Logical;
    void route(Logical& l, const HttpRequest& req, HttpReply& reply);
    // The table and SQL endpoints: answered by the logical server's database workers.
    void dispatch(Logical& l, const HttpRequest& req, bool table);
    void download(const HttpRequest& req, HttpReply& reply);
    void page(const HttpRequest& req, HttpReply& reply);

    ServerConfig config_;
    Logger& log_;
    ShapeList shapes_;
    TokenStore tokens_;
    std::vector<std::unique_ptr<Logical>> servers_;
    // Which account each device belongs to, from main's `ids`.
    std::unique_ptr<DeviceAccounts> devices_;
    bool running_ = false;
};

}  // namespace tableserver
