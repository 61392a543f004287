#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "language_server/client_watch.h"
#include "language_server/diagnostics_feature.h"
#include "language_server/features.h"
#include "language_server/input_channel.h"
#include "language_server/json_rpc.h"
#include "language_server/message_framing.h"
#include "language_server/workspace.h"

namespace q7::language_server {

// The largest message taken: far above any source the compiler reads.
inline constexpr size_t kMaxMessageBytes = 16 * 1024 * 1024;

// The server's side of one session: reads the client's messages, answers
// each request, publishes diagnostics a little after the typing stops, and
// ends with exit or when the client is gone.
class Server {
 public:
  // installedLibraries: the folders of an installed standard library,
  // searched after those of the settings, as q7c does.
  Server(InputChannel& input, OutputChannel& output, std::string version, std::vector<std::string> installedLibraries);

  // Serves until exit or the end of the client; the process's exit status:
  // 0 after shutdown then exit, 1 otherwise.
  int Run();

 private:
  using NotificationHandler = std::function<void(const Json& params)>;

  void Handle(const std::string& body);
  void HandleRequest(const Json& id, const std::string& method, const Json& params);
  void HandleNotification(const std::string& method, const Json& params);
  void Send(const Json& message);
  void PublishDue(bool all);
  std::optional<std::chrono::milliseconds> Wait() const;

  Json Initialize(const Json& params);
  void DidOpen(const Json& params);
  void DidChange(const Json& params);
  void DidClose(const Json& params);
  void Publish(const std::string& path);

  FrameReader reader_;
  OutputChannel& output_;
  std::string version_;
  std::vector<std::string> installedLibraries_;
  ClientWatch client_;
  Workspace workspace_;
  DiagnosticsPublisher diagnostics_;
  std::map<std::string, RequestHandler> requests_;
  std::map<std::string, NotificationHandler> notifications_;

  enum class State { Starting, Running, ShutDown } state_ = State::Starting;
  bool exited_ = false;
  bool clientGone_ = false;
  std::chrono::milliseconds debounce_{200};
  // Documents changed since their last diagnostics, and when those are due.
  std::map<std::string, std::chrono::steady_clock::time_point> due_;
};

}  // namespace q7::language_server
