// The serial back end: the operating system's serial ports through Qt SerialPort, used with its
// blocking calls so that no event loop is needed.
//
// Pseudo-terminals (a module simulator) take any speed or refuse it depending on the kernel; so do
// some adapters. A baud rate or frame format that the port refuses is accepted as best effort when
// the port is a pseudo-terminal or reports the setting as unsupported: the call still returns FT_OK
// while the port is open. USB transfer sizes have no counterpart on a serial port and are accepted
// while it is open; the latency timer goes to a USB serial port's flags and sysfs (usb_latency.h),
// best effort, and is accepted on any other port. A read or write timeout of 0 means no waiting at all for a read
// (it returns what has come) and no time limit for a write.
#include "platform/usb/usb.h"
#include "platform/usb/usb_internal.h"

#include "platform/os/os.h"
#include "platform/usb/usb_latency.h"

#include <QSerialPort>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

struct Entry {
    QString path;        // the port name or full device path given to QSerialPort
    std::string description;
    std::string bytes;   // an explicit port's path as given (bytes, not necessarily UTF-8); else empty
    int vendorId = -1;   // USB ids of a port the system lists as a USB device; else -1
    int productId = -1;
};

bool Valid_Utf8(const std::string& bytes) {
    const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    return text.toUtf8() == QByteArray(bytes.data(), qsizetype(bytes.size()));
}

struct OpenPort {
    std::unique_ptr<QSerialPort> port;
    bool pseudoTerminal = false;
    unsigned readTimeoutMs = 0;
    unsigned writeTimeoutMs = 0;
    std::string ttyName;     // the name under /dev, symbolic links resolved
    std::string location;    // the path as the listing names it (the user's bytes for a named port)
    Latency_Outcome latency; // of the last latency timer asked for
};

// Unix98 pseudo-terminal slaves have the device majors 136 to 143.
bool IsPseudoTerminal(const QString& path) {
    struct stat st {};
    if (::stat(path.toLocal8Bit().constData(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    const unsigned m = major(st.st_rdev);
    return m >= 136 && m <= 143;
}

// The driver's calls over Qt SerialPort. Each member is defined below the class, one driver call
// (or one step several calls share) at a time.
class SerialBackend final : public UsbBackend {
  public:
    // Ports named on the command line (--port), searched before the ones the system lists.
    std::vector<Entry> explicitPorts;

    FtStatus listDevices(char** buffers, std::int32_t* count) override;
    FtStatus open(int index, FtHandle* handle) override;
    FtStatus reset(FtHandle handle) override;
    FtStatus setBaudRate(FtHandle handle, unsigned baud) override;
    FtStatus setDataCharacteristics(FtHandle handle, unsigned char wordLength, unsigned char stopBits,
                                    unsigned char parity) override;
    FtStatus setUsbParameters(FtHandle handle, unsigned, unsigned) override;
    FtStatus setTimeouts(FtHandle handle, unsigned readMs, unsigned writeMs) override;
    FtStatus setLatencyTimer(FtHandle handle, unsigned char ms) override;
    FtStatus getLatencyTimer(FtHandle handle, unsigned char* ms) override;
    std::string latencyProblem(FtHandle handle) override;
    Usb_Line_Kind lineKind(FtHandle handle) override;
    FtStatus queueStatus(FtHandle handle, unsigned* waiting) override;
    FtStatus waitForReceive(FtHandle handle, unsigned timeoutUs) override;
    FtStatus read(FtHandle handle, void* buffer, unsigned count, unsigned* received) override;
    FtStatus write(FtHandle handle, const void* buffer, unsigned count, unsigned* written) override;
    FtStatus close(FtHandle handle) override;
    std::string errorText() const override;
    int errorCode() const override;
    std::string devicePath(int index) override;

    std::vector<Entry> devices() const;

  private:
    std::map<FtHandle, OpenPort> ports_;
    FtHandle nextHandle_ = 1;
    std::string error_; // the reason of the failure of the call being made; empty when none
    int errno_ = 0;     // its error number where one is known

    void Clear();
    FtStatus Missing(FtHandle handle);
    static int Diagnose(OpenPort& p);
    OpenPort* find(FtHandle handle);
    static bool lost(OpenPort& p);
    FtStatus settled(OpenPort& p, bool ok);
    FtStatus Failed_Errno(FtStatus status);
    FtStatus Failed(OpenPort& p, FtStatus status);
};

FtStatus SerialBackend::listDevices(char** buffers, std::int32_t* count) {
    Clear();
    if (!count) return FT_INVALID_PARAMETER;
    std::vector<std::string> descriptions;
    for (const Entry& e : devices()) descriptions.push_back(e.description);
    Usb_Fill_List(descriptions, buffers, count);
    return FT_OK;
}

FtStatus SerialBackend::open(int index, FtHandle* handle) {
    Clear();
    if (!handle) return FT_INVALID_PARAMETER;
    const std::vector<Entry> list = devices();
    if (index < 0 || index >= int(list.size())) return FT_DEVICE_NOT_FOUND;
    const Entry& entry = list[std::size_t(index)];
    QString name = entry.path;
    int held = -1; // a descriptor that keeps the device at hand while Qt opens it by another name
    if (!entry.bytes.empty()) {
        // A path from the command line is bytes; QSerialPort takes a QString. The device's own
        // name (links resolved) is what the port is opened by, and where that name is no UTF-8
        // either, the name of a descriptor we opened on the bytes.
        char real[PATH_MAX];
        if (::realpath(entry.bytes.c_str(), real) == nullptr) return Failed_Errno(FT_DEVICE_NOT_OPENED);
        if (Valid_Utf8(real)) {
            name = QString::fromUtf8(real);
        } else {
            held = ::open(entry.bytes.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            if (held < 0) return Failed_Errno(FT_DEVICE_NOT_OPENED);
            name = QStringLiteral("/proc/self/fd/%1").arg(held);
        }
    }
    OpenPort p;
    p.port = std::make_unique<QSerialPort>();
    p.port->setPortName(name);
    const bool opened = p.port->open(QIODevice::ReadWrite);
    if (opened) {
        p.port->setFlowControl(QSerialPort::NoFlowControl);
        // Qt shortens "/dev/pts/3" to "pts/3" and finds no system location for a port it does
        // not list (a pseudo-terminal): the path it was opened by is the location then.
        const QString location = name.startsWith('/') ? name
                                 : p.port->portName().startsWith('/')
                                     ? p.port->portName()
                                     : QSerialPortInfo(*p.port).systemLocation();
        p.pseudoTerminal = IsPseudoTerminal(location);
        p.ttyName = QFileInfo(QFileInfo(location).canonicalFilePath()).fileName().toStdString();
        p.location = !entry.bytes.empty() ? entry.bytes : location.toStdString();
    } else {
        error_ = p.port->errorString().toStdString();
        if (p.port->error() == QSerialPort::DeviceNotFoundError) errno_ = ENOENT;
    }
    if (held >= 0) ::close(held);
    if (!opened) return FT_DEVICE_NOT_OPENED;
    const FtHandle h = nextHandle_++;
    ports_[h] = std::move(p);
    *handle = h;
    return FT_OK;
}

FtStatus SerialBackend::reset(FtHandle handle) {
    Clear();
    OpenPort* p = find(handle);
    if (!p) return Missing(handle);
    return p->port->clear(QSerialPort::AllDirections) ? FT_OK : Failed(*p, FT_IO_ERROR);
}

FtStatus SerialBackend::setBaudRate(FtHandle handle, unsigned baud) {
    Clear();
    OpenPort* p = find(handle);
    if (!p) return Missing(handle);
    if (baud == 0 || baud > 0x7FFFFFFF) return FT_INVALID_PARAMETER;
    return settled(*p, p->port->setBaudRate(qint32(baud)));
}

FtStatus SerialBackend::setDataCharacteristics(FtHandle handle, unsigned char wordLength, unsigned char stopBits,
                                               unsigned char parity) {
    Clear();
    OpenPort* p = find(handle);
    if (!p) return Missing(handle);
    // The driver's codes: stop bits 0 one, 1 one and a half, 2 two; parity 0 none, 1 odd,
    // 2 even, 3 mark, 4 space.
    static const QSerialPort::StopBits stops[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                                 QSerialPort::TwoStop};
    static const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                  QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                  QSerialPort::SpaceParity};
    if (wordLength < 5 || wordLength > 8 || stopBits > 2 || parity > 4) return FT_INVALID_PARAMETER;
    bool ok = p->port->setDataBits(QSerialPort::DataBits(wordLength));
    ok = p->port->setStopBits(stops[stopBits]) && ok;
    ok = p->port->setParity(parities[parity]) && ok;
    return settled(*p, ok);
}

FtStatus SerialBackend::setUsbParameters(FtHandle handle, unsigned, unsigned) {
    Clear();
    return find(handle) ? FT_OK : Missing(handle);
}

FtStatus SerialBackend::setTimeouts(FtHandle handle, unsigned readMs, unsigned writeMs) {
    Clear();
    OpenPort* p = find(handle);
    if (!p) return Missing(handle);
    p->readTimeoutMs = readMs;
    p->writeTimeoutMs = writeMs;
    return FT_OK;
}

// Best effort: a port that keeps its latency timer still works, only slower; the outcome is
// there to be asked for.
FtStatus SerialBackend::setLatencyTimer(FtHandle handle, unsigned char ms) {
    Clear();
    OpenPort* p = find(handle);
    if (!p) return Missing(handle);
    p->latency = p->pseudoTerminal ? Latency_Outcome{} : Usb_Apply_Latency(int(p->port->handle()), p->ttyName, ms);
    return FT_OK;
}

FtStatus SerialBackend::getLatencyTimer(FtHandle handle, unsigned char* ms) {
    Clear();
    OpenPort* p = find(handle);
    if (!p) return Missing(handle);
    if (!p->latency.usb || p->latency.ms < 0) return FT_NOT_SUPPORTED;
    *ms = static_cast<unsigned char>(std::clamp(p->latency.ms, 0, 255));
    return FT_OK;
}

std::string SerialBackend::latencyProblem(FtHandle handle) {
    OpenPort* p = find(handle);
    return p ? p->latency.problem : std::string();
}

Usb_Line_Kind SerialBackend::lineKind(FtHandle handle) {
    OpenPort* p = find(handle);
    if (!p) return Usb_Line_Kind::Unknown;
    if (p->pseudoTerminal) return Usb_Line_Kind::Pseudo_Terminal;
    return Usb_Tty_On_Usb(p->ttyName) ? Usb_Line_Kind::Usb : Usb_Line_Kind::Serial;
}

FtStatus SerialBackend::queueStatus(FtHandle handle, unsigned* waiting) {
    Clear();
    OpenPort* p = find(handle);
    if (!p) return Missing(handle);
    if (!waiting) return FT_INVALID_PARAMETER;
    // Without an event loop the port only takes in bytes during a wait.
    p->port->waitForReadyRead(0);
    if (lost(*p)) return Failed(*p, FT_IO_ERROR);
    *waiting = unsigned(std::min<qint64>(p->port->bytesAvailable(), 0xFFFFFFFF));
    return FT_OK;
}

// The port's descriptor tells when bytes come; the port itself would only wait whole milliseconds.
FtStatus SerialBackend::waitForReceive(FtHandle handle, unsigned timeoutUs) {
    OpenPort* p = find(handle);
    if (!p) return Missing(handle);
    if (p->port->bytesAvailable() > 0) return FT_OK;
    pollfd fd {int(p->port->handle()), POLLIN, 0};
    const timespec wait {time_t(timeoutUs / 1000000), long(timeoutUs % 1000000) * 1000};
    // A wait that comes back empty has used up its time, whichever clock is on.
    if (::ppoll(&fd, 1, &wait, nullptr) <= 0) Advance_Virtual_Clock_Us(timeoutUs);
    return FT_OK;
}

FtStatus SerialBackend::read(FtHandle handle, void* buffer, unsigned count, unsigned* received) {
    Clear();
    OpenPort* p = find(handle);
    if (!p) return Missing(handle);
    auto* out = static_cast<char*>(buffer);
    unsigned got = 0;
    const std::int64_t deadline = Clock_Ms() + p->readTimeoutMs;
    for (;;) {
        const qint64 n = p->port->read(out + got, qint64(count - got));
        if (n < 0) break;
        got += unsigned(n);
        if (got >= count) break;
        const std::int64_t left = deadline - Clock_Ms();
        // A wait that comes back empty has used up the time left, whichever clock is on.
        if (left <= 0 || !p->port->waitForReadyRead(int(std::min<std::int64_t>(left, 0x7FFFFFFF)))) {
            got += unsigned(std::max<qint64>(p->port->read(out + got, qint64(count - got)), 0));
            break;
        }
    }
    *received = got;
    return lost(*p) ? Failed(*p, FT_IO_ERROR) : FT_OK;
}

FtStatus SerialBackend::write(FtHandle handle, const void* buffer, unsigned count, unsigned* written) {
    Clear();
    OpenPort* p = find(handle);
    if (!p) return Missing(handle);
    if (count == 0) return FT_OK;
    if (p->port->write(static_cast<const char*>(buffer), qint64(count)) != qint64(count)) {
        Failed(*p, FT_IO_ERROR);
        p->port->clear(QSerialPort::Output);
        return FT_IO_ERROR;
    }
    const std::int64_t deadline = Clock_Ms() + p->writeTimeoutMs;
    while (p->port->bytesToWrite() > 0) {
        int wait = -1;
        if (p->writeTimeoutMs > 0) {
            const std::int64_t left = deadline - Clock_Ms();
            if (left <= 0) break;
            wait = int(std::min<std::int64_t>(left, 0x7FFFFFFF));
        }
        if (!p->port->waitForBytesWritten(wait)) break;
    }
    const qint64 unsent = p->port->bytesToWrite();
    *written = count - unsigned(std::min<qint64>(unsent, count));
    if (unsent > 0 || lost(*p)) {
        if (p->port->error() == QSerialPort::NoError) error_ = "the bytes were not taken within the write timeout";
        else
            Failed(*p, FT_IO_ERROR);
        // Bytes left over must not trail into the next packet.
        p->port->clear(QSerialPort::Output);
        return FT_IO_ERROR;
    }
    return FT_OK;
}

FtStatus SerialBackend::close(FtHandle handle) {
    Clear();
    auto it = ports_.find(handle);
    if (it == ports_.end()) return FT_INVALID_HANDLE;
    it->second.port->close();
    ports_.erase(it);
    return FT_OK;
}

std::string SerialBackend::errorText() const { return error_; }

int SerialBackend::errorCode() const { return errno_; }

std::string SerialBackend::devicePath(int index) {
    const std::vector<Entry> list = devices();
    if (index < 0 || index >= int(list.size())) return {};
    const Entry& entry = list[std::size_t(index)];
    if (!entry.bytes.empty()) return entry.bytes; // as the user gave it
    return (entry.path.startsWith('/') ? entry.path : QSerialPortInfo(entry.path).systemLocation()).toStdString();
}

void SerialBackend::Clear() {
    error_.clear();
    errno_ = 0;
}

// A handle whose port closed under a call (Qt closes a port on some errors): gone, if it was open.
FtStatus SerialBackend::Missing(FtHandle handle) {
    auto it = ports_.find(handle);
    if (it == ports_.end()) return FT_INVALID_HANDLE;
    errno_ = Diagnose(it->second);
    if (errno_ == 0) errno_ = EBADF;
    error_ = Usb_Lost_Text(it->second.location, errno_);
    return FT_IO_ERROR;
}

// Why a port's call failed, asked of the system rather than of QSerialPort, whose reason may be
// left over from an earlier call ("Resource temporarily unavailable"): a device file that is no
// longer there, a hung-up or invalid descriptor, a terminal that no longer answers.
int SerialBackend::Diagnose(OpenPort& p) {
    struct stat st {};
    if (!p.location.empty() && ::stat(p.location.c_str(), &st) != 0 && errno == ENOENT) return ENOENT;
    const int fd = p.port->isOpen() ? int(p.port->handle()) : -1;
    if (fd < 0) return EBADF;
    pollfd pfd{fd, POLLOUT, 0};
    if (::poll(&pfd, 1, 0) == 1) {
        if (pfd.revents & POLLNVAL) return EBADF;
        if (pfd.revents & POLLHUP) return ENXIO; // the device, or the other end of a terminal, is gone
        if (pfd.revents & POLLERR) return EIO;
    }
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return errno;
    return 0;
}

// The explicit ports first, in the order given, then the ports the OS lists (without repeating
// an explicit one).
std::vector<Entry> SerialBackend::devices() const {
    std::vector<Entry> list = explicitPorts;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const bool listed = std::any_of(explicitPorts.begin(), explicitPorts.end(), [&](const Entry& e) {
            return e.path == info.systemLocation() || e.path == info.portName();
        });
        if (listed) continue;
        QString description = info.description();
        if (description.isEmpty())
            description = (info.manufacturer() + QLatin1Char(' ') + info.portName()).trimmed();
        list.push_back({info.systemLocation(), description.toStdString(), {},
                        info.hasVendorIdentifier() ? int(info.vendorIdentifier()) : -1,
                        info.hasProductIdentifier() ? int(info.productIdentifier()) : -1});
    }
    return list;
}

OpenPort* SerialBackend::find(FtHandle handle) {
    auto it = ports_.find(handle);
    if (it == ports_.end() || !it->second.port->isOpen()) return nullptr;
    return &it->second;
}

// A timed-out wait leaves an error behind that says nothing about the port; anything else
// (a vanished device, a hung-up pseudo-terminal) is a real failure.
bool SerialBackend::lost(OpenPort& p) {
    const QSerialPort::SerialPortError e = p.port->error();
    if (e == QSerialPort::TimeoutError) p.port->clearError();
    return e != QSerialPort::NoError && e != QSerialPort::TimeoutError;
}

FtStatus SerialBackend::settled(OpenPort& p, bool ok) {
    if (ok) return FT_OK;
    const bool unsupported = p.port->error() == QSerialPort::UnsupportedOperationError;
    const std::string reason = p.port->errorString().toStdString();
    p.port->clearError();
    if ((p.pseudoTerminal || unsupported) && p.port->isOpen()) return FT_OK;
    error_ = reason;
    return FT_IO_ERROR;
}

// Keeps the system's reason for a failed call of its own and returns status.
FtStatus SerialBackend::Failed_Errno(FtStatus status) {
    errno_ = errno;
    error_ = std::strerror(errno_);
    return status;
}

// Keeps the reason for a failure and returns status: the port's own, unless the port is gone
// or broken, which is said as such.
FtStatus SerialBackend::Failed(OpenPort& p, FtStatus status) {
    errno_ = Diagnose(p);
    error_ = Usb_Errno_Means_Lost(errno_) ? Usb_Lost_Text(p.location, errno_)
                                          : p.port->errorString().toStdString();
    return status;
}

SerialBackend& Serial() {
    static SerialBackend backend;
    return backend;
}

} // namespace

UsbBackend* Usb_Serial_Backend() { return &Serial(); }

void Usb_Add_Port(const std::string& path, const std::string& description) {
    // A bare name ("ttyUSB0") is QSerialPort's to find under /dev; a path is kept as its bytes.
    const bool isPath = path.find('/') != std::string::npos;
    Serial().explicitPorts.push_back(
        {QString::fromLocal8Bit(path.data(), qsizetype(path.size())), description, isPath ? path : std::string()});
}

void Usb_Clear_Ports() { Serial().explicitPorts.clear(); }

std::vector<Usb_Port_Info> Usb_Serial_Ports() {
    std::vector<Usb_Port_Info> out;
    for (const Entry& e : Serial().devices()) {
        Usb_Port_Info info;
        // The path as the cable search's devicePath names it, so a remembered choice finds it again.
        info.path = !e.bytes.empty() ? e.bytes
                                     : (e.path.startsWith('/') ? e.path : QSerialPortInfo(e.path).systemLocation())
                                           .toStdString();
        info.description = e.description;
        info.vendorId = e.vendorId;
        info.productId = e.productId;
        out.push_back(std::move(info));
    }
    return out;
}
