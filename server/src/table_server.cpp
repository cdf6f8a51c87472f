#include "table_server.h"

#include <httplib.h>

#include <chrono>
#include <ctime>
#include <fstream>

#include "catalog_store.h"
#include "db.h"
#include "sql_service.h"
#include "table_service.h"

namespace tableserver {

struct TableServer::Logical {
    LogicalServerConfig config;
    std::unique_ptr<ConnectionPool> pool;
    std::unique_ptr<CatalogStore> catalog;
    std::unique_ptr<TableService> table;
    std::unique_ptr<SqlService> sql;
    std::unique_ptr<httplib::Server> http;
    std::thread thread;
    int port = 0;
};

namespace {
constexpr const char* kText = "text/plain; charset=utf-8";

const char* pageType(const std::string& extension) {
    static const std::pair<const char*, const char*> types[] = {
        {".html", "text/html; charset=utf-8"}, {".htm", "text/html; charset=utf-8"},
        {".css", "text/css"},  {".js", "text/javascript"}, {".png", "image/png"},
        {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"},   {".gif", "image/gif"},
        {".txt", kText}};
    for (const auto& [ext, type] : types) {
        if (extension == ext) return type;
    }
    return "application/octet-stream";
}
}  // namespace

TableServer::TableServer(ServerConfig config, Logger& log)
    : config_(std::move(config)),
      log_(log),
      shapes_(clientStatements()),
      tokens_(std::chrono::seconds(config_.tokenLifetimeSeconds), config_.tokensPerAddress) {}

TableServer::~TableServer() {
    stop();
}

int TableServer::port(size_t index) const {
    return index < servers_.size() ? servers_[index]->port : 0;
}

void TableServer::route(Logical& l) {
    httplib::Server& http = *l.http;
    auto table = [&l](const httplib::Request& req, httplib::Response& res) {
        res.set_content(l.table->handle(req.body), kText);
    };
    http.Post("/gameapi/dbio.php", table);
    http.Post("/gameapi/dbioa.php", table);
    http.Post("/gameapi/dbiosql.php", [&l](const httplib::Request& req, httplib::Response& res) {
        res.set_content(l.sql->handle(req.body), kText);
    });
    http.Get("/gameapi/token.php", [this](const httplib::Request& req, httplib::Response& res) {
        auto token = tokens_.issue(req.remote_addr);
        if (!token) {
            res.status = 429;
            res.set_content("ERROR: too many download tokens", kText);
            return;
        }
        res.set_content(*token, kText);
    });
    http.Get("/gameapi/file.php", [this](const httplib::Request& req, httplib::Response& res) {
        std::string token = req.has_param("token") ? req.get_param_value("token") : "";
        if (token.empty() || !tokens_.valid(token)) {
            res.status = 403;
            res.set_content("ERROR: no valid token", kText);
            return;
        }
        std::string path = req.has_param("path") ? req.get_param_value("path") : "";
        auto file = resolveAssetPath(config_.assetDir, path);
        if (!file) {
            log_.warn("asset refused: not a file inside the asset folder");
            res.status = 404;
            res.set_content("ERROR: no such file", kText);
            return;
        }
        auto in = std::make_shared<std::ifstream>(*file, std::ios::binary);
        std::error_code ec;
        auto size = std::filesystem::file_size(*file, ec);
        if (!*in || ec) {
            res.status = 404;
            res.set_content("ERROR: no such file", kText);
            return;
        }
        res.set_content_provider(static_cast<size_t>(size), "application/octet-stream",
                                 [in](size_t offset, size_t length, httplib::DataSink& sink) {
                                     std::vector<char> chunk(std::min<size_t>(length, 64 * 1024));
                                     in->seekg(static_cast<std::streamoff>(offset));
                                     in->read(chunk.data(),
                                              static_cast<std::streamsize>(chunk.size()));
                                     auto got = in->gcount();
                                     if (got <= 0) return false;
                                     sink.write(chunk.data(), static_cast<size_t>(got));
                                     return true;
                                 });
    });
    for (const char* page : {"news", "support"}) {
        std::string dir = config_.pagesDir + "/" + page;
        if (!std::filesystem::is_directory(dir)) {
            log_.warn(std::string("no ") + page + " pages folder: " + dir);
        }
        // Only files inside the folder, also once links are followed.
        http.Get(std::string("/") + page + "/(.*)",
                 [dir](const httplib::Request& req, httplib::Response& res) {
                     auto file = resolvePagePath(dir, req.matches[1].str());
                     std::ifstream in;
                     std::error_code ec;
                     std::string body;
                     if (file) {
                         in.open(*file, std::ios::binary);
                         body.resize(static_cast<size_t>(std::filesystem::file_size(*file, ec)));
                         in.read(body.data(), static_cast<std::streamsize>(body.size()));
                     }
                     if (!file || !in || ec) {
                         res.status = 404;
                         res.set_content("ERROR: no such page", kText);
                         return;
                     }
                     res.set_content(body, pageType(file->extension().string()));
                 });
    }
    http.set_logger(
        [this, name = l.config.name](const httplib::Request& req, const httplib::Response& res) {
            // The path only: a query may carry a token.
            log_.debug(name + " " + req.method + " " + req.path + " " + std::to_string(res.status));
        });
}

bool TableServer::start(std::string& error) {
    if (running_) return true;
    if (!shapes_.faults().empty()) {
        error = "statement list: " + shapes_.faults().front();
        return false;
    }
    auto now = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    for (const auto& sc : config_.servers) {
        auto l = std::make_unique<Logical>();
        l->config = sc;
        l->pool = std::make_unique<ConnectionPool>(sc.db, static_cast<size_t>(config_.threads));
        l->catalog = std::make_unique<CatalogStore>(*l->pool, log_);
        if (!l->catalog->load(error)) {
            error = sc.name + " database " + sc.db.database + ": " + error;
            return false;
        }
        // Accounts (`ids`) live in main's database.
        ConnectionPool* accounts = servers_.empty() ? l->pool.get() : servers_.front()->pool.get();
        l->table = std::make_unique<TableService>(*l->pool, *l->catalog, log_, now, config_.table,
                                                  accounts);
        l->sql = std::make_unique<SqlService>(*l->pool, *l->catalog, shapes_, log_);
        l->http = std::make_unique<httplib::Server>();
        int threads = config_.threads;
        l->http->new_task_queue = [threads] {
            return new httplib::ThreadPool(static_cast<size_t>(threads));
        };
        l->http->set_tcp_nodelay(true);
        l->http->set_keep_alive_max_count(1000);
        l->http->set_keep_alive_timeout(config_.keepAliveSeconds);
        l->http->set_payload_max_length(config_.maxBodyBytes);
        route(*l);
        if (sc.port == 0) {
            l->port = l->http->bind_to_any_port(config_.bind);
            if (l->port <= 0) {
                error = sc.name + ": cannot listen on " + config_.bind;
                return false;
            }
        } else {
            if (!l->http->bind_to_port(config_.bind, sc.port)) {
                error =
                    sc.name + ": cannot listen on " + config_.bind + ":" + std::to_string(sc.port);
                return false;
            }
            l->port = sc.port;
        }
        servers_.push_back(std::move(l));
    }
    for (auto& l : servers_) {
        httplib::Server* http = l->http.get();
        l->thread = std::thread([http] { http->listen_after_bind(); });
        log_.info(l->config.name + " server on " + config_.bind + ":" + std::to_string(l->port) +
                  " (database " + l->config.db.database + ")");
    }
    // Until a server runs its accept loop, stop() would not reach it.
    for (auto& l : servers_) {
        for (int i = 0; i < 1000 && !l->http->is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    running_ = true;
    return true;
}

void TableServer::stop() {
    for (auto& l : servers_) {
        if (l->http) l->http->stop();
    }
    for (auto& l : servers_) {
        if (l->thread.joinable()) l->thread.join();
    }
    servers_.clear();
    running_ = false;
}

}  // namespace tableserver
