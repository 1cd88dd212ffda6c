#pragma once
// UpdateDownload: the update window. DownloadUpdate reads the manifest at UPDATE_LINK,
// streams the package into "{data folder}/temp.apk" with the slider and the " %"
// label, checks its digest and the publisher's signature, and only then hands it to
// the system opener. A failed download or check deletes the file and says so on the
// window. A second press while a download runs does nothing.
//
// UPDATE_LINK comes from the stored "UpdateAddress" setting unless the scene sets it;
// with no address stored, the connected server's (GameServices::updateAddress). The
// publisher's key is the build's (UpdateKey) unless the scene sets publisherKey. With no
// key nothing is downloaded or opened.
//
// Only a newer version is offered: with nothing published (the manifest's address
// answers 404) or a published version no newer than installedVersion, the window says
// "Khela is up to date" and fetches nothing more.
#include <optional>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace khela {

class Slider;
class Text;

class UpdateDownload : public Component {
 public:
  static constexpr const char* kAddressSetting = "UpdateAddress";
  static constexpr const char* kTargetFile = "temp.apk";
  // This build's version: what a published update must be newer than.
  static constexpr const char* kAppVersion = "1.0.0";
  static constexpr const char* kUpToDate = "Khela is up to date";

  Slider* DownloadPrograssView = nullptr;
  Text* PrograssBar = nullptr;
  Text* UpdateMessage = nullptr;
  std::string UPDATE_LINK;
  std::string publisherKey;
  std::string installedVersion = kAppVersion;

  void DownloadUpdate();
  bool downloading() const { return downloading_; }
  std::string targetPath() const;

  // The label text for a progress of 0 to 1: the percentage truncated, then " %".
  static std::string ProgressLabel(float progress);

 private:
  Routine DownloadFile();
  // Ends the download with `message`: in the label's own (warning) colour, or as good
  // news (`calm`: nothing to update) in the theme's success colour.
  void Finish(const std::string& message, bool calm = false);

  bool downloading_ = false;
  std::optional<Color> warningColor_;  // the label's colour as the scene set it
};

}  // namespace khela
