/*
 * Runs one client session as a single loop: wait for a frame, handle it, check that the client
 * lives, then publish the diagnostics that are due. Handle sorts messages into requests, which get
 * exactly one answer, and notifications, which get none; two tables map method names to handlers.
 * Document notifications update the workspace and enter the path in due_, which sets both how long
 * the loop waits and what it publishes. The state moves from Starting through Running to ShutDown
 * and decides which messages are taken.
 */
#include "language_server/server.h"

#include <algorithm>
#include <exception>

#include "language_server/capabilities.h"
#include "language_server/uri.h"

namespace q7::language_server {
namespace {

// How long the parent's death may go unseen while nothing else happens.
constexpr std::chrono::milliseconds kClientLook{1000};

std::string PathOf(const Json& textDocument) {
  const auto path = PathOfUri(textDocument.at("uri").get<std::string>());
  if (!path) throw RequestError{ErrorCode::InvalidParams, "only file: URIs are served"};
  return Analysis::Normal(*path);
}

TextPosition PositionOfJson(const Json& position) {
  return {position.at("line").get<size_t>(), position.at("character").get<size_t>()};
}

}  // namespace

// The handlers capture this, and the features receive a reference to workspace_, so a Server has
// to stay at its address while its tables are in use.
Server::Server(InputChannel& input, OutputChannel& output, std::string version,
               std::vector<std::string> installedLibraries)
    : reader_(input, kMaxMessageBytes),
      output_(output),
      version_(std::move(version)),
      installedLibraries_(std::move(installedLibraries)) {
  requests_["initialize"] = [this](const Json& p) { return Initialize(p); };
  // Shutdown changes only the state. The loop goes on until exit comes or the client is gone, and
  // Run's result depends on this state.
  requests_["shutdown"] = [this](const Json&) {
    state_ = State::ShutDown;
    return Json();
  };
  notifications_["initialized"] = [](const Json&) {};
  notifications_["exit"] = [this](const Json&) { exited_ = true; };
  notifications_["textDocument/didOpen"] = [this](const Json& p) { DidOpen(p); };
  notifications_["textDocument/didChange"] = [this](const Json& p) { DidChange(p); };
  notifications_["textDocument/didClose"] = [this](const Json& p) { DidClose(p); };
  notifications_["textDocument/didSave"] = [](const Json&) {};
  notifications_["workspace/didChangeConfiguration"] = [](const Json&) {};
  RegisterFeatures(workspace_, requests_);
}

int Server::Run() {
  while (!exited_ && !clientGone_) {
    const Frame frame = reader_.Next(Wait());
    switch (frame.kind) {
      case Frame::Message:
        Handle(frame.body);
        break;
      case Frame::TooLarge:
      case Frame::BadHeader:
        // The id is null because no message could be read to take one from. The session continues
        // with the next frame.
        Send(ErrorResponseTo(nullptr, ErrorCode::InvalidRequest, frame.problem));
        break;
      case Frame::TimedOut:
        break;
      case Frame::Closed:
        clientGone_ = true;
        break;
    }
    // Asked on every turn, timeouts included, so a client's death is noticed even when no message
    // or end of input arrives.
    if (!client_.ClientAlive()) clientGone_ = true;
    if (!clientGone_ && !exited_) PublishDue(false);
  }
  return exited_ && state_ == State::ShutDown ? 0 : 1;
}

// The wait is the shortest time to a due document, at most kClientLook: 1000 ms with nothing due,
// 150 ms with one due in 150, and 0 when one is overdue. Without the lower bound of 0 an overdue
// document would give a negative wait.
std::optional<std::chrono::milliseconds> Server::Wait() const {
  std::chrono::milliseconds wait = kClientLook;
  const auto now = std::chrono::steady_clock::now();
  for (const auto& [path, when] : due_) {
    wait = std::min(wait, std::max(std::chrono::milliseconds(0),
                                   std::chrono::duration_cast<std::chrono::milliseconds>(when - now)));
  }
  return wait;
}

void Server::Send(const Json& message) {
  // A message of a source's own bytes that are not UTF-8 still goes out.
  const std::string text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  const std::string framed = FrameContent(text);
  // A failed write ends the session through clientGone_; nothing is thrown, so handlers need not
  // deal with it.
  if (!output_.Write(framed)) clientGone_ = true;
}

void Server::Handle(const std::string& body) {
  // With exceptions turned off, bad JSON comes back as a discarded value, which must be tested
  // before any other use.
  const Json message = Json::parse(body, nullptr, false);
  if (message.is_discarded()) {
    Send(ErrorResponseTo(nullptr, ErrorCode::ParseError, "the message is not JSON"));
    return;
  }
  // A null or fractional id does not count here. Such a message still contains "id", so further
  // down it is refused as a request and not mistaken for a notification.
  const bool hasId = message.is_object() && message.contains("id") &&
                     (message["id"].is_number_integer() || message["id"].is_string());
  if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
    // A response to a request of ours (we send none) is let be.
    if (message.is_object() && hasId && (message.contains("result") || message.contains("error"))) return;
    Send(ErrorResponseTo(hasId ? message["id"] : Json(), ErrorCode::InvalidRequest, "the message is not a request"));
    return;
  }
  const std::string method = message["method"].get<std::string>();
  const Json params = message.value("params", Json::object());
  if (message.contains("id")) {
    if (!hasId) {
      Send(ErrorResponseTo(nullptr, ErrorCode::InvalidRequest, "a request's id is a number or a string"));
      return;
    }
    HandleRequest(message["id"], method, params);
  } else {
    HandleNotification(method, params);
  }
}

// The order of the state checks picks the error: a second initialize is reported as such even
// after shutdown. Past these checks a method other than initialize finds the server running, with
// its workspace configured.
void Server::HandleRequest(const Json& id, const std::string& method, const Json& params) {
  if (state_ == State::Starting && method != "initialize") {
    Send(ErrorResponseTo(id, ErrorCode::ServerNotInitialized, "initialize comes first"));
    return;
  }
  if (state_ != State::Starting && method == "initialize") {
    Send(ErrorResponseTo(id, ErrorCode::InvalidRequest, "initialize was already sent"));
    return;
  }
  if (state_ == State::ShutDown) {
    Send(ErrorResponseTo(id, ErrorCode::InvalidRequest, "the server is shut down"));
    return;
  }
  const auto handler = requests_.find(method);
  if (handler == requests_.end()) {
    Send(ErrorResponseTo(id, ErrorCode::MethodNotFound, "no method " + method));
    return;
  }
  // An answer reflects every change before it, debounced or not.
  PublishDue(true);
  // Json::exception derives from std::exception, so its handler has to come first; otherwise a
  // missing or mistyped field would be reported as an internal error.
  try {
    Send(ResponseTo(id, handler->second(params)));
  } catch (const RequestError& e) {
    Send(ErrorResponseTo(id, e.code, e.message));
  } catch (const Json::exception& e) {
    Send(ErrorResponseTo(id, ErrorCode::InvalidParams, std::string("invalid params: ") + e.what()));
  } catch (const std::exception& e) {
    Send(ErrorResponseTo(id, ErrorCode::InternalError, e.what()));
  }
}

void Server::HandleNotification(const std::string& method, const Json& params) {
  // Exit is taken before the state is looked at, so it ends the session even when initialize never
  // came.
  if (method == "exit") {
    exited_ = true;
    return;
  }
  // Those between shutdown and exit are dropped as well.
  if (state_ != State::Running) return;  // notifications before initialize are dropped
  const auto handler = notifications_.find(method);
  if (handler == notifications_.end()) return;
  try {
    handler->second(params);
  } catch (const std::exception& e) {
    // A notification has no answer; the client hears of the fault in its log.
    Send(Notification("window/logMessage",
                      {{"type", 1}, {"message", "q7ls: " + method + " was not understood: " + e.what()}}));
  } catch (const RequestError& e) {
    Send(Notification("window/logMessage", {{"type", 1}, {"message", "q7ls: " + e.message}}));
  }
}

// The state becomes Running only after the settings are read and applied. If that throws, the
// client gets an error and may send initialize again.
Json Server::Initialize(const Json& params) {
  if (params.contains("processId") && params["processId"].is_number_integer())
    client_.Watch(params["processId"].get<long>());
  const WorkspaceSettings settings = SettingsOf(params);
  debounce_ = settings.Debounce;
  workspace_.Configure(settings, installedLibraries_);
  state_ = State::Running;
  return ServerCapabilities(version_);
}

void Server::DidOpen(const Json& params) {
  const Json& document = params.at("textDocument");
  const std::string path = PathOf(document);
  workspace_.Documents().Open(path, document.at("text").get<std::string>(), document.value("version", 0L));
  workspace_.Changed(path);
  // Due at once, without the debounce: the same turn of the loop publishes it.
  due_[path] = std::chrono::steady_clock::now();
}

void Server::DidChange(const Json& params) {
  const Json& document = params.at("textDocument");
  const std::string path = PathOf(document);
  std::vector<TextEdit> edits;
  // The edits are gathered before the document is touched, so a malformed change throws and leaves
  // the text as it was. A change without a range carries the whole new text.
  for (const Json& change : params.at("contentChanges")) {
    TextEdit edit{std::nullopt, change.at("text").get<std::string>()};
    if (change.contains("range")) {
      edit.range = std::pair{PositionOfJson(change["range"].at("start")), PositionOfJson(change["range"].at("end"))};
    }
    edits.push_back(std::move(edit));
  }
  if (!workspace_.Documents().Change(path, edits, document.value("version", 0L))) return;
  workspace_.Changed(path);
  // Each change overwrites the due time. With a debounce of 200 ms, changes at 0, 100 and 180 ms
  // lead to one publication, due at 380 ms.
  due_[path] = std::chrono::steady_clock::now() + debounce_;
}

void Server::DidClose(const Json& params) {
  const std::string path = PathOf(params.at("textDocument"));
  workspace_.Documents().Close(path);
  workspace_.Changed(path);
  // A publication still pending would bring diagnostics back after the empty list below has
  // cleared them.
  due_.erase(path);
  Send(Notification("textDocument/publishDiagnostics", {{"uri", UriOfPath(path)}, {"diagnostics", Json::array()}}));
}

void Server::PublishDue(bool all) {
  const auto now = std::chrono::steady_clock::now();
  for (auto it = due_.begin(); it != due_.end();) {
    if (!all && it->second > now) {
      ++it;
      continue;
    }
    // The path is copied because erasing the entry destroys the key. The entry goes before Publish
    // runs, so a failed publication is not repeated on every turn.
    const std::string path = it->first;
    it = due_.erase(it);
    Publish(path);
  }
}

void Server::Publish(const std::string& path) {
  try {
    for (const Json& notification : diagnostics_.After(workspace_, path)) Send(notification);
  } catch (const std::exception& e) {
    // The compile of a faulty program gives diagnostics; this is a fault
    // of the host (memory, files), which the next change may not have.
    Send(Notification("window/logMessage", {{"type", 1}, {"message", std::string("q7ls: ") + e.what()}}));
  }
}

}  // namespace q7::language_server
