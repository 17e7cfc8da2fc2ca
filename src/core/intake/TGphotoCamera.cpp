// Cameras over gphoto2.
#include "TGphotoCamera.h"

#include <QCoreApplication>

#include <gphoto2/gphoto2.h>

#include <algorithm>

namespace {

// No camera picture is larger than this (a raw file of a large sensor is ~150 MB).
constexpr unsigned long kMaxBytes = 1ul << 30;
// Folders are walked this deep at most (a camera that loops cannot hold the run).
constexpr int kMaxDepth = 16;

// Translates under the context "TGphotoCamera", so every message of this file is looked up as one
// group although the class declares no tr of its own.
QString tr(const char* text) {
  return QCoreApplication::translate("TGphotoCamera", text);
}

// Adds a slash only when the folder lacks one: "/" and "DCIM" give "/DCIM", then "/DCIM" and
// "100CANON" give "/DCIM/100CANON".
QString joined(const QString& folder, const char* name) {
  return (folder.endsWith(u'/') ? folder : folder + u'/') + QString::fromUtf8(name);
}

// Splits a camera path into its folder and name.
void split(const QString& path, QByteArray& folder, QByteArray& name) {
  // "/DCIM/IMG_1.JPG" has its last slash at 5, giving folder "/DCIM" and name "IMG_1.JPG";
  // "/IMG.JPG" (slash at 0) and a path with no slash (-1) both get folder "/", the latter keeping
  // the whole path as the name.
  const qsizetype slash = path.lastIndexOf(u'/');
  folder = (slash <= 0 ? QStringLiteral("/") : path.left(slash)).toUtf8();
  name = path.mid(slash + 1).toUtf8();
}

// Frees the held gphoto2 object with Free when the holder leaves scope, so every early return in
// detect, open, files and read releases its lists and files.
template <typename T, int (*Free)(T*)>
struct TOwned {
  T* item = nullptr;
  ~TOwned() {
    if (item) Free(item);
  }
};

}  // namespace

// One context per object, released by the destructor; open refuses to work when it is null.
TGphotoCamera::TGphotoCamera() : mContext(gp_context_new()) {}

TGphotoCamera::~TGphotoCamera() {
  // The session is ended before the last reference is dropped.
  if (mCamera) {
    gp_camera_exit(mCamera, mContext);
    gp_camera_unref(mCamera);
  }
  if (mContext) gp_context_unref(mContext);
}

QString TGphotoCamera::errorText(int result) const {
  return QString::fromLocal8Bit(gp_result_as_string(result));
}

// Autodetection fills the list with a model name and a port value per camera and returns their
// count; an entry whose name or value cannot be read is skipped without failing the run.
QList<TGphotoCamera::TCamera> TGphotoCamera::detect(TStatus& status) {
  status = TStatus::ok();
  QList<TCamera> found;
  TOwned<CameraList, gp_list_free> list;
  if (gp_list_new(&list.item) < GP_OK) {
    status = TStatus::failed(tr("Cameras cannot be reached."));
    return found;
  }
  const int count = gp_camera_autodetect(list.item, mContext);
  if (count < GP_OK) {
    status = TStatus::failed(tr("Cameras cannot be reached: %1").arg(errorText(count)));
    return found;
  }
  for (int i = 0; i < count; ++i) {
    const char* model = nullptr;
    const char* port = nullptr;
    if (gp_list_get_name(list.item, i, &model) >= GP_OK && gp_list_get_value(list.item, i, &port) >= GP_OK)
      found.append({QString::fromUtf8(model), QString::fromUtf8(port)});
  }
  return found;
}

TStatus TGphotoCamera::choose(const QList<TCamera>& found, const QString& model, const QString& port,
                              TCamera& chosen) {
  // Found {A on usb:1, B on usb:2} with model "B" and no port matches only B; with neither given,
  // one camera found is chosen and two fail with both listed.
  if (!model.isEmpty() && !port.isEmpty()) {
    chosen = {model, port};
    return TStatus::ok();
  }
  QList<TCamera> matching;
  for (const TCamera& camera : found)
    if ((model.isEmpty() || camera.model == model) && (port.isEmpty() || camera.port == port))
      matching.append(camera);
  if (matching.size() == 1) {
    chosen = matching.first();
    return TStatus::ok();
  }
  if (matching.isEmpty())
    return TStatus::notFound(found.isEmpty() ? tr("No camera was found.")
                                             : tr("No camera found matches the one asked for."));
  QString text = tr("%1 cameras were found; choose one by its model or port:").arg(matching.size());
  for (const TCamera& camera : matching) text += QStringLiteral("\n  ") + camera.model + u'\t' + camera.port;
  return TStatus::invalid(text);
}

// Looks the model up in gphoto2's abilities list and the port path in its port list, then builds
// and initialises a new camera from the two.
TStatus TGphotoCamera::open(const TCamera& camera) {
  const QString name = QStringLiteral("%1 (%2)").arg(camera.model, camera.port);
  TOwned<CameraAbilitiesList, gp_abilities_list_free> abilities;
  TOwned<GPPortInfoList, gp_port_info_list_free> ports;
  if (!mContext || gp_abilities_list_new(&abilities.item) < GP_OK ||
      gp_abilities_list_load(abilities.item, mContext) < GP_OK ||
      gp_port_info_list_new(&ports.item) < GP_OK || gp_port_info_list_load(ports.item) < GP_OK)
    return TStatus::failed(tr("Cameras cannot be reached."));
  const int model = gp_abilities_list_lookup_model(abilities.item, camera.model.toUtf8().constData());
  if (model < GP_OK) return TStatus::notFound(tr("The camera model %1 is not known.").arg(camera.model));
  const int port = gp_port_info_list_lookup_path(ports.item, camera.port.toUtf8().constData());
  if (port < GP_OK) return TStatus::notFound(tr("The port %1 is not known.").arg(camera.port));
  CameraAbilities ability{};
  GPPortInfo info = nullptr;
  if (gp_abilities_list_get_abilities(abilities.item, model, &ability) < GP_OK ||
      gp_port_info_list_get_info(ports.item, port, &info) < GP_OK)
    return TStatus::failed(tr("The camera %1 cannot be opened.").arg(name));
  Camera* made = nullptr;
  if (gp_camera_new(&made) < GP_OK) return TStatus::failed(tr("The camera %1 cannot be opened.").arg(name));
  int result = gp_camera_set_abilities(made, ability);
  if (result >= GP_OK) result = gp_camera_set_port_info(made, info);
  if (result >= GP_OK) result = gp_camera_init(made, mContext);
  // A camera that cannot be set up is released here, and any camera opened before stays open.
  if (result < GP_OK) {
    gp_camera_unref(made);
    return TStatus::failed(tr("The camera %1 cannot be opened: %2").arg(name, errorText(result)));
  }
  // The old camera is replaced only once the new one works.
  if (mCamera) {
    gp_camera_exit(mCamera, mContext);
    gp_camera_unref(mCamera);
  }
  mCamera = made;
  return TStatus::ok();
}

// Walks the folders breadth-first from "/", each queued with its depth; one list object is filled
// with a folder's files, reset, then reused for its sub-folders.
QStringList TGphotoCamera::files(const std::function<bool(const QString&)>& take, TStatus& status) {
  status = TStatus::ok();
  QStringList found;
  if (!mCamera) {
    status = TStatus::failed(tr("No camera is open."));
    return found;
  }
  QList<QPair<QString, int>> folders{{QStringLiteral("/"), 0}};
  while (!folders.isEmpty()) {
    const auto [folder, depth] = folders.takeFirst();
    const QByteArray path = folder.toUtf8();
    TOwned<CameraList, gp_list_free> list;
    if (gp_list_new(&list.item) < GP_OK) {
      status = TStatus::failed(tr("Error encountered retrieving images from this device"));
      return {};
    }
    int result = gp_camera_folder_list_files(mCamera, path.constData(), list.item, mContext);
    // A failed file listing skips this loop and is reported below.
    for (int i = 0; result >= GP_OK && i < gp_list_count(list.item); ++i) {
      const char* name = nullptr;
      if (gp_list_get_name(list.item, i, &name) >= GP_OK && name && take(QString::fromUtf8(name)))
        found.append(joined(folder, name));
    }
    if (result >= GP_OK) result = gp_list_reset(list.item);
    if (result >= GP_OK)
      result = gp_camera_folder_list_folders(mCamera, path.constData(), list.item, mContext);
    // Any folder that cannot be listed fails the whole walk, and no partial list is returned.
    if (result < GP_OK) {
      status = TStatus::ioError(tr("Error encountered retrieving images from this device") +
                                QStringLiteral(": ") + errorText(result));
      return {};
    }
    // Folders at depth 16 are still listed, but their sub-folders are not queued.
    for (int i = 0; depth < kMaxDepth && i < gp_list_count(list.item); ++i) {
      const char* name = nullptr;
      if (gp_list_get_name(list.item, i, &name) >= GP_OK && name)
        folders.append({joined(folder, name), depth + 1});
    }
  }
  // Breadth-first order is replaced by path order.
  std::sort(found.begin(), found.end());
  return found;
}

TStatus TGphotoCamera::read(const QString& path, QByteArray& data, qint64& size) {
  data.clear();
  size = -1;
  if (!mCamera) return TStatus::failed(tr("No camera is open."));
  QByteArray folder;
  QByteArray name;
  split(path, folder, name);
  CameraFileInfo info{};
  // The size stays -1 when the camera gives no information or no size field; that does not stop
  // the download.
  if (gp_camera_file_get_info(mCamera, folder.constData(), name.constData(), &info, mContext) >= GP_OK &&
      (info.file.fields & GP_FILE_INFO_SIZE))
    size = static_cast<qint64>(info.file.size);
  TOwned<CameraFile, gp_file_unref> file;
  if (gp_file_new(&file.item) < GP_OK) return TStatus::failed(tr("Out of memory."));
  const int got = gp_camera_file_get(mCamera, folder.constData(), name.constData(), GP_FILE_TYPE_NORMAL,
                                     file.item, mContext);
  if (got < GP_OK)
    return TStatus::ioError(tr("An error was encountered while transferring an image from your camera.") +
                            QStringLiteral(" ") + errorText(got));
  const char* bytes = nullptr;
  unsigned long length = 0;
  // Pictures over 1 GiB are refused as unreadable rather than copied.
  if (gp_file_get_data_and_size(file.item, &bytes, &length) < GP_OK || length > kMaxBytes)
    return TStatus::corrupt(tr("The camera sent a picture that cannot be read."));
  // The bytes are copied before the holder frees the camera file at return.
  data = QByteArray(bytes, static_cast<qsizetype>(length));
  return TStatus::ok();
}

TStatus TGphotoCamera::remove(const QString& path) {
  if (!mCamera) return TStatus::failed(tr("No camera is open."));
  QByteArray folder;
  QByteArray name;
  split(path, folder, name);
  // The path is split into folder and name, as gphoto2 addresses files by both.
  const int result = gp_camera_file_delete(mCamera, folder.constData(), name.constData(), mContext);
  if (result < GP_OK)
    return TStatus::ioError(tr("could not be deleted from the camera: %1").arg(errorText(result)));
  return TStatus::ok();
}
