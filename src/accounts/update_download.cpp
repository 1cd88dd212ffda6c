/*
 * Fetches the update manifest, downloads a newer package, verifies it and hands it to the system
 * to open. DownloadFile runs as one routine that waits frame by frame, so the screen stays live.
 * Its exits go through Finish, which shows the outcome and clears the flag that blocks a second
 * run.
 */
#include "accounts/update_download.h"

#include <filesystem>

#include "accounts/update_check.h"
#include "accounts/update_key.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/services/game_services.h"
#include "platform/storage/settings.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/theme.h"

namespace khela {

std::string UpdateDownload::ProgressLabel(float progress) {
  // The cast cuts off the fraction: 0.756 shows as "75 %", and 100 appears only at the full value.
  return std::to_string(static_cast<int>(progress * 100.0f)) + " %";
}

std::string UpdateDownload::targetPath() const {
  return (std::filesystem::path(engine().dataDir()) / kTargetFile).string();
}

void UpdateDownload::DownloadUpdate() {
  // A press during a run is ignored. A new exit from DownloadFile must call Finish, or the button
  // stays dead.
  if (downloading_) return;
  downloading_ = true;
  StartRoutine(DownloadFile());
}

void UpdateDownload::Finish(const std::string& message, bool calm) {
  downloading_ = false;
  if (!UpdateMessage) return;
  // The label's scene colour is kept once, before the first change; taken later, it could be the
  // success colour of an earlier message.
  if (!warningColor_) warningColor_ = UpdateMessage->color;
  UpdateMessage->color = calm ? theme::kSuccess : *warningColor_;
  UpdateMessage->text = message;
}

Routine UpdateDownload::DownloadFile() {
  Log::Debug("Downloading");
  Settings& settings = engine().Get<Settings>();
  GameServices& services = engine().Get<GameServices>();
  // The component's own address comes first, then the stored setting, then the address in the
  // services.
  std::string link = UPDATE_LINK.empty() ? settings.GetString(kAddressSetting) : UPDATE_LINK;
  if (link.empty()) link = services.updateAddress;
  std::string key = publisherKey.empty() ? engine().Get<UpdateKey>().hex : publisherKey;
  StartDownload start = services.download;
  if (link.empty() || !start) {
    Finish("No update address is configured.");
    co_return;
  }
  // Without the publisher's key no package could be checked, so none is fetched or opened.
  if (key.empty()) {
    Log::Warning("Update refused: no publisher key is configured");
    Finish("No update key is configured: nothing is downloaded or opened.");
    co_return;
  }
  if (UpdateMessage) {
    // An earlier run may have left the success colour on the label. Before any run has finished
    // there is no stored colour and nothing to restore.
    if (warningColor_) UpdateMessage->color = *warningColor_;
    UpdateMessage->text = "Checking for the update...";
  }
  // The manifest is started with an empty target and read through body(), whereas the package goes
  // to a file.
  std::shared_ptr<Download> manifestFetch = start(link, "");
  while (!manifestFetch->done()) co_await NextFrame();
  if (auto failure = manifestFetch->failure()) {
    // The address answers, with nothing published there.
    if (failure->code == 404) {
      Log::Info("No update is published");
      Finish(kUpToDate, true);
      co_return;
    }
    Log::Warning("Failed to register task with " + failure->message);
    Finish("The update could not be fetched: " + failure->message);
    co_return;
  }
  std::vector<uint8_t> body = manifestFetch->body();
  auto manifest = ParseUpdateManifest(std::string(body.begin(), body.end()));
  // The result is also empty when either version is not dotted numbers, so one message below
  // covers both cases.
  std::optional<int> newer = manifest ? CompareVersions(manifest->version, installedVersion) : std::nullopt;
  if (!manifest || !newer) {
    Finish("The update description is not valid.");
    co_return;
  }
  // With 2.10 installed, a published 2.9 gives -1 and stops here, so an older package is not
  // fetched even if its signature is valid.
  if (*newer <= 0) {
    Log::Info("The published version " + manifest->version + " is not newer than " + installedVersion);
    Finish(kUpToDate, true);
    co_return;
  }

  const std::string target = targetPath();
  Log::Info("Downloading " + target);
  if (UpdateMessage) UpdateMessage->text = "Downloading version " + manifest->version;
  std::shared_ptr<Download> package = start(manifest->package, target);
  while (true) {
    // Progress is shown before done() is tested, so the final value reaches the bar and the label
    // before the loop ends.
    float p = package->progress() * 100.0f;
    if (DownloadPrograssView) DownloadPrograssView->SetValue(p);
    if (PrograssBar) PrograssBar->text = ProgressLabel(package->progress());
    if (package->done()) break;
    co_await NextFrame();
  }
  std::error_code ec;
  if (auto failure = package->failure()) {
    // Removes what a broken download may have left; with the error code, a file that is not there
    // raises no exception.
    std::filesystem::remove(target, ec);
    Log::Warning("Failed to register task with " + failure->message);
    Finish("The download failed: " + failure->message);
    co_return;
  }
  // Must stay ahead of OpenWithSystem: a package that fails is deleted and never opened.
  if (auto bad = VerifyUpdatePackage(target, *manifest, key)) {
    std::filesystem::remove(target, ec);
    Log::Warning("Update refused: " + *bad);
    Finish("The update was refused and deleted: " + *bad);
    co_return;
  }
  // If opening fails, the verified package stays on disk.
  if (!engine().platform().OpenWithSystem(target)) {
    Finish("The installer could not be opened.");
    co_return;
  }
  Finish("Opening the installer...");
}

}  // namespace khela
