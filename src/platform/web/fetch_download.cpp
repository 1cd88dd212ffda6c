// Downloads in the browser: one fetch each, the body kept in memory. The browser does
// the TLS and checks the certificate, so `trust` has no say here. A download into a
// file is the signed update package, which the browser cannot open: on the web the
// page itself is the update, so such a download fails at once and says so.
#include <emscripten/fetch.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/client/http_download.h"
#include "platform/services/service_error.h"

namespace khela {
namespace {

class FetchDownload final : public Download {
 public:
  float progress() const override { return progress_; }
  bool done() const override { return done_; }
  std::optional<Error> failure() const override { return failure_; }
  std::vector<uint8_t> body() const override { return body_; }

  void Fail(Error why) {
    failure_ = std::move(why);
    done_ = true;
  }

  // The fetch holds a reference to this object until it ends.
  static void Begin(std::shared_ptr<FetchDownload> self, const std::string& url) {
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.userData = new std::shared_ptr<FetchDownload>(std::move(self));
    attr.onsuccess = OnEnd;
    attr.onerror = OnEnd;
    attr.onprogress = OnProgress;
    emscripten_fetch(&attr, url.c_str());
  }

 private:
  static void OnProgress(emscripten_fetch_t* fetch) {
    auto& me = *static_cast<std::shared_ptr<FetchDownload>*>(fetch->userData);
    if (fetch->totalBytes > 0) me->progress_ = static_cast<float>(fetch->dataOffset + fetch->numBytes) / fetch->totalBytes;
  }
  static void OnEnd(emscripten_fetch_t* fetch) {
    auto* holder = static_cast<std::shared_ptr<FetchDownload>*>(fetch->userData);
    FetchDownload& me = **holder;
    if (fetch->status >= 200 && fetch->status < 300) {
      me.body_.assign(reinterpret_cast<const uint8_t*>(fetch->data),
                      reinterpret_cast<const uint8_t*>(fetch->data) + fetch->numBytes);
      me.progress_ = 1;
      me.done_ = true;
    } else if (fetch->status == 0) {
      me.Fail(Error(ServiceError::Unreachable, "the server could not be reached"));
    } else {
      me.Fail(Error(ServiceError::Unreachable, "the server answered " + std::to_string(fetch->status)));
    }
    emscripten_fetch_close(fetch);
    delete holder;
  }

  float progress_ = 0;
  bool done_ = false;
  std::optional<Error> failure_;
  std::vector<uint8_t> body_;
};

}  // namespace

std::shared_ptr<Download> StartHttpDownload(const std::string& url, const std::string& file, const TlsTrust&) {
  auto download = std::make_shared<FetchDownload>();
  if (!file.empty()) {
    download->Fail(Error(ServiceError::NotReady, "the browser keeps no downloaded packages: on the web the page itself is the update"));
    return download;
  }
  FetchDownload::Begin(download, url);
  return download;
}

}  // namespace khela
