/*
 * Keeps one soffice process running and converts documents through it over a UNO connection on a
 * named pipe. start sets up our own UNO runtime from the same installation, forks soffice, tries
 * to connect until it answers or exits, and then fetches the remote services. convert loads a
 * document, picks the export filter, stores the result and closes the document, turning UNO
 * exceptions into protocol replies. soffice_ holds the child's pid and becomes -1 once the child
 * has been reaped, which later checks rely on.
 */
#include "office/convert/helper/uno_office.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XContainerQuery.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/document/XTypeDetection.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/util/CloseVetoException.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <osl/file.hxx>
#include <osl/thread.h>

#include "core/text.h"

namespace fs = std::filesystem;
using namespace com::sun::star;
using rtl::OString;
using rtl::OUString;
namespace protocol = parvello::office::converter_protocol;

namespace parvello::office {

namespace {

// How often we try to connect while LibreOffice starts.
constexpr std::chrono::milliseconds kConnectRetry{50};
// LibreOffice's filter flags (SfxFilterFlags): an export filter, and the
// filters that are not installed.
constexpr int kExportFilter = 0x2;
constexpr int kNotInstalledFilter = 0x20000 | 0x40000;
// Bytes of randomness in the name of LibreOffice's pipe.
constexpr std::size_t kPipeNameBytes = 16;

OUString to_ou(const std::string& text) {
  return OUString(text.data(), static_cast<sal_Int32>(text.size()), RTL_TEXTENCODING_UTF8);
}

// The length is passed along, so a null character inside the text does not cut it short.
std::string to_utf8(const OUString& text) {
  const OString bytes = OUStringToOString(text, RTL_TEXTENCODING_UTF8);
  return std::string(bytes.getStr(), static_cast<std::size_t>(bytes.getLength()));
}

// The URL of a path as LibreOffice makes it from a path on its command
// line: the path's bytes read in the locale's encoding.
OUString file_url(const std::string& path) {
  const OUString system_path =
      OStringToOUString(OString(path.data(), static_cast<sal_Int32>(path.size())), osl_getThreadTextEncoding());
  OUString url;
  // A path that cannot be turned into a URL gives an empty string, not an error.
  if (osl::FileBase::getFileURLFromSystemPath(system_path, url) != osl::FileBase::E_None) return OUString();
  return url;
}

beans::PropertyValue property(const char* name, const uno::Any& value) {
  beans::PropertyValue result;
  result.Name = OUString::createFromAscii(name);
  result.Value = value;
  return result;
}

// The sequence copies the elements, so the vector need not outlive it.
uno::Sequence<beans::PropertyValue> sequence(const std::vector<beans::PropertyValue>& properties) {
  return uno::Sequence<beans::PropertyValue>(properties.data(), static_cast<sal_Int32>(properties.size()));
}

// "parvello-" and random hex: nobody can create the pipe before LibreOffice does.
Result<std::string> random_pipe_name() {
  unsigned char bytes[kPipeNameBytes];
  // A short read counts as a failure too: the name is made only when all 16 bytes are random.
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    return Status::failed(std::string("no random name for LibreOffice's pipe: ") + std::strerror(errno));
  }
  static const char kHex[] = "0123456789abcdef";
  std::string name = "parvello-";
  // Each byte gives two digits, 0x3f becoming "3f", so 16 bytes make a name of 9 + 32 = 41
  // characters.
  for (unsigned char byte : bytes) {
    name += kHex[byte >> 4];
    name += kHex[byte & 0xF];
  }
  return name;
}

// How a process ended, in the words of the one-shot route.
std::string ending(int status) {
  // The status must come from a waitpid that reported an ended child, as it does here. A soffice
  // that could not be executed shows up as "exited with status 127".
  if (WIFSIGNALED(status)) return "was ended by signal " + std::to_string(WTERMSIG(status));
  return "exited with status " + std::to_string(WEXITSTATUS(status));
}

// Starts soffice listening on `pipe`; its output goes where ours goes.
Result<pid_t> start_soffice(const std::string& soffice, const std::string& profile, const std::string& pipe) {
  // Built before the fork, so that the child has only system calls left to make. The pipe name and
  // the text after it must match the address that start resolves, or the two sides never meet.
  const std::vector<std::string> argv = {
      soffice, "--headless", "--invisible", "--nologo", "--norestore", "--nolockcheck", "--nodefault",
      "-env:UserInstallation=file://" + percent_encode(profile, "/"),
      "--accept=pipe,name=" + pipe + ";urp;StarOffice.ComponentContext"};
  std::vector<char*> args;
  // The pointers lead into the strings of argv, which must stay unchanged until execv has read
  // them.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // The close-on-exec flag applies to this descriptor but not to the copy dup2 makes, so soffice
  // keeps /dev/null as its standard input and nothing more.
  const int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t child = ::fork();
  // The child asks to be killed when the thread that forked it ends, and this setting outlasts
  // execv. Its standard input and output are replaced because ours carry the protocol messages:
  // anything soffice printed there would be read as part of a reply.
  if (child == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::signal(SIGPIPE, SIG_DFL);  // as any program starts
    ::dup2(null_fd, STDIN_FILENO);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  // Saved at once, since close may change errno before the message is made.
  const int fork_error = errno;
  if (null_fd >= 0) ::close(null_fd);
  if (child < 0) return Status::failed("could not start soffice: " + std::string(std::strerror(fork_error)));
  return child;
}

// The inodes of the sockets that process `pid` has open.
std::set<std::string> socket_inodes(pid_t pid) {
  std::set<std::string> inodes;
  std::error_code ec;
  for (const fs::directory_entry& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    const std::string target = fs::read_symlink(fd.path(), ec).string();
    // The link reads "socket:[12345]", 14 characters long: skipping 8 and taking 14 - 9 = 5 leaves
    // "12345". A descriptor closed in the meantime sets ec and is passed over.
    if (!ec && target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
  }
  return inodes;
}

// The other processes of our process group: soffice and what it started.
std::vector<pid_t> group_members() {
  std::vector<pid_t> members;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (!is_ascii_digits(name)) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    // We leave ourselves out, so our own sockets are not considered. For a process that has just
    // ended getpgid gives -1, which matches no group.
    if (pid != ::getpid() && ::getpgid(pid) == ::getpgrp()) members.push_back(pid);
  }
  return members;
}

// Removes the file names of LibreOffice's listening sockets (the pipe we
// connected through, and the one by which another soffice of the same
// profile would hand it its command line) once we are connected: nobody
// else may connect, and a LibreOffice that is killed later leaves nothing
// in the temporary folder.
void remove_socket_files() {
  std::set<std::string> inodes;
  for (pid_t member : group_members()) inodes.merge(socket_inodes(member));
  // This table lists the sockets of other programs too, so the inodes gathered above decide which
  // lines concern us.
  std::ifstream sockets("/proc/net/unix");
  std::string line;
  std::getline(sockets, line);  // the heading
  while (std::getline(sockets, line)) {
    // Num RefCount Protocol Flags Type St Inode Path
    std::istringstream fields(line);
    std::string skipped, inode, path;
    for (int i = 0; i < 6; ++i) fields >> skipped;
    fields >> inode >> path;
    // Sockets without a name have no path, and abstract ones are shown with a leading "@"; neither
    // has a file to remove.
    if (path.empty() || path[0] != '/' || inodes.count(inode) == 0) continue;
    struct stat info {};
    // lstat looks at the name itself and does not follow a link. The name is removed only if it is
    // still a socket and belongs to our user.
    if (::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == ::getuid()) {
      ::unlink(path.c_str());
    }
  }
}

// Our own UNO runtime is LibreOffice's, found beside the soffice we start.
Status bootstrap_from(const std::string& soffice) {
  char resolved[PATH_MAX];
  // Links are followed first, because soffice on the PATH is often a link such as
  // /usr/bin/soffice, while fundamentalrc lies beside the real program.
  if (::realpath(soffice.c_str(), resolved) == nullptr) {
    return Status::failed("could not find LibreOffice's program folder from " + soffice);
  }
  const fs::path rc = fs::path(resolved).parent_path() / "fundamentalrc";
  std::error_code ec;
  if (!fs::is_regular_file(rc, ec)) return Status::failed("LibreOffice's UNO runtime is not at " + rc.string());
  ::setenv("URE_BOOTSTRAP", ("vnd.sun.star.pathname:" + rc.string()).c_str(), 1);
  return Status();
}

}  // namespace

// Proxies for objects that live in the soffice process: calls on them go through the pipe and can
// throw DisposedException once that process is gone. types and filters are needed only when the
// request names no filter.
struct UnoOffice::Connection {
  uno::Reference<uno::XComponentContext> context;
  uno::Reference<frame::XDesktop2> desktop;
  uno::Reference<document::XTypeDetection> types;
  uno::Reference<container::XContainerQuery> filters;
};

UnoOffice::UnoOffice(pid_t soffice, std::unique_ptr<Connection> connection)
    : soffice_(soffice), connection_(std::move(connection)) {}

// Defined here because unique_ptr needs the complete Connection to delete it. It neither stops
// soffice nor waits for it.
UnoOffice::~UnoOffice() = default;

Result<std::unique_ptr<UnoOffice>> UnoOffice::start(const std::string& soffice, const std::string& profile) {
  // This must come before the bootstrap below, which reads URE_BOOTSTRAP. soffice is forked later
  // and so inherits the variable.
  const Status bootstrapped = bootstrap_from(soffice);
  if (!bootstrapped.ok()) return bootstrapped;
  const Result<std::string> pipe = random_pipe_name();
  if (!pipe.ok()) return pipe.status();
  // LibreOffice starts while our own UNO runtime comes up.
  const Result<pid_t> started = start_soffice(soffice, profile, *pipe);
  if (!started.ok()) return started.status();
  // The object holds the pid from here on but has no connection yet. It is handed out only after
  // connection_ is set, so convert can use the connection without checking it.
  std::unique_ptr<UnoOffice> office(new UnoOffice(*started, nullptr));
  try {
    // This context belongs to our own process and serves only to create the resolver; the services
    // used later come from soffice's context.
    const uno::Reference<uno::XComponentContext> local = cppu::defaultBootstrap_InitialComponentContext();
    const uno::Reference<bridge::XUnoUrlResolver> resolver = bridge::UnoUrlResolver::create(local);
    const OUString address = to_ou("uno:pipe,name=" + *pipe + ";urp;StarOffice.ComponentContext");
    uno::Reference<uno::XInterface> remote;
    // The loop ends when soffice answers or exits, not after a number of tries. NoConnectException
    // means that nobody listens on the pipe yet; other UNO exceptions leave the loop and make
    // start fail.
    while (!remote.is()) {
      try {
        remote = resolver->resolve(address);
      } catch (const connection::NoConnectException&) {
        int status = 0;
        if (::waitpid(office->soffice_, &status, WNOHANG) == office->soffice_) {
          // The child has been reaped and its pid may be given to another process, so it must not
          // be waited for again.
          office->soffice_ = -1;
          return Status::failed("soffice " + ending(status) + " before it accepted requests");
        }
        std::this_thread::sleep_for(kConnectRetry);
      }
    }
    // This has to wait until we are connected: removing the name of a socket leaves open
    // connections working but keeps new ones out, ours included.
    remove_socket_files();
    auto connection = std::make_unique<Connection>();
    // UNO_QUERY_THROW turns a missing interface into an exception, so the handler below reports it
    // and no empty reference is stored.
    connection->context.set(remote, uno::UNO_QUERY_THROW);
    connection->desktop = frame::Desktop::create(connection->context);
    const uno::Reference<lang::XMultiComponentFactory> factory = connection->context->getServiceManager();
    connection->types.set(factory->createInstanceWithContext("com.sun.star.document.TypeDetection",
                                                             connection->context),
                          uno::UNO_QUERY_THROW);
    connection->filters.set(factory->createInstanceWithContext("com.sun.star.document.FilterFactory",
                                                               connection->context),
                            uno::UNO_QUERY_THROW);
    office->connection_ = std::move(connection);
    return office;
  } catch (const uno::Exception& error) {
    return Status::failed("could not connect to LibreOffice: " + to_utf8(error.Message));
  }
}

bool UnoOffice::soffice_running() {
  if (soffice_ < 0) return false;
  int status = 0;
  // With WNOHANG, waitpid gives 0 while the child runs and its pid once it has ended. That second
  // answer comes only once, so soffice_ records it for later calls.
  if (::waitpid(soffice_, &status, WNOHANG) != soffice_) return true;
  soffice_ = -1;
  return false;
}

namespace {

// What --convert-to takes: "pdf", or "pdf:writer_pdf_Export", or
// "pdf:calc_pdf_Export:{options}".
struct Target {
  OUString filter;
  OUString options;
  // Tells options that are present but empty, as in "pdf:name:", from no options at all.
  bool has_options = false;
};

Target parse_target(const std::string& target) {
  Target parsed;
  const std::size_t filter_at = target.find(':');
  // "pdf" alone leaves the filter empty, which makes convert look for one with guess_filter.
  if (filter_at == std::string::npos) return parsed;
  const std::string filter = target.substr(filter_at + 1);
  // Only the first colon after the filter's name separates, so options such as {"a":1} keep their
  // own colons. Without that colon options_at is npos, and substr takes the whole rest as the
  // filter.
  const std::size_t options_at = filter.find(':');
  parsed.filter = to_ou(filter.substr(0, options_at));
  if (options_at != std::string::npos) {
    parsed.options = to_ou(filter.substr(options_at + 1));
    parsed.has_options = true;
  }
  return parsed;
}

// The service of a loaded document ("com.sun.star.text.TextDocument").
OUString document_service(const uno::Reference<lang::XComponent>& document) {
  // UNO_QUERY gives an empty reference when the document has no model; the empty result then makes
  // guess_filter give up.
  const uno::Reference<frame::XModel> model(document, uno::UNO_QUERY);
  if (!model.is()) return OUString();
  OUString service;
  for (const beans::PropertyValue& argument : model->getArgs()) {
    if (argument.Name == "DocumentService") argument.Value >>= service;
  }
  return service;
}

// Gives a default value when the property is missing or holds another type, since >>= then leaves
// value as it was. When a name occurs twice, the last usable one counts.
template <typename T>
T property_of(const uno::Sequence<beans::PropertyValue>& properties, const char* name) {
  T value{};
  for (const beans::PropertyValue& p : properties) {
    if (p.Name.equalsAscii(name)) p.Value >>= value;
  }
  return value;
}

// A loaded document, closed when it goes, whatever happened to it (a
// LibreOffice that has stopped cannot close it, and need not).
class LoadedDocument {
 public:
  explicit LoadedDocument(uno::Reference<lang::XComponent> document) : document_(std::move(document)) {}
  // A copy would close the same document a second time.
  LoadedDocument(const LoadedDocument&) = delete;
  LoadedDocument& operator=(const LoadedDocument&) = delete;
  ~LoadedDocument() {
    // Nothing may escape a destructor, least of all while another exception is on its way; a veto
    // or a lost connection therefore ends here.
    try {
      const uno::Reference<util::XCloseable> closeable(document_, uno::UNO_QUERY);
      if (closeable.is()) {
        // With true, whoever vetoes the closing takes over the document and has to close it later.
        closeable->close(true);
        return;
      }
      // For components that offer no XCloseable.
      document_->dispose();
    } catch (const uno::Exception&) {
    }
  }
  const uno::Reference<lang::XComponent>& get() const { return document_; }

 private:
  uno::Reference<lang::XComponent> document_;
};

// --convert-to's choice: the first installed export filter of the
// document's module whose type is the type of the output's name.
OUString guess_filter(const uno::Reference<document::XTypeDetection>& types,
                             const uno::Reference<container::XContainerQuery>& filters,
                             const uno::Reference<lang::XComponent>& document, const OUString& output_url) {
  const OUString service = document_service(document);
  // The type is judged by the URL, so the output need not exist yet.
  const OUString type = types->queryTypeByURL(output_url);
  if (service.isEmpty() || type.isEmpty()) return OUString();
  // iflags names the flags a filter must have and eflags those it must not have. For a text
  // document the query ends in "module=com.sun.star.text.TextDocument:iflags=2:eflags=393216", the
  // last number being 0x20000 | 0x40000.
  const uno::Reference<container::XEnumeration> candidates = filters->createSubSetEnumerationByQuery(
      "getSortedFilterList():module=" + service + ":iflags=" + OUString::number(kExportFilter) +
      ":eflags=" + OUString::number(kNotInstalledFilter));
  while (candidates->hasMoreElements()) {
    uno::Sequence<beans::PropertyValue> filter;
    if (!(candidates->nextElement() >>= filter)) continue;
    // The list comes sorted, so the first match is the preferred one and the search stops there.
    if (property_of<OUString>(filter, "Type") == type) return property_of<OUString>(filter, "Name");
  }
  return OUString();
}

}  // namespace

protocol::Message UnoOffice::convert(const std::string& input, const std::string& output,
                                     const std::string& target) {
  // Checked before any remote call, so a soffice that ended between two requests is reported as
  // stopped and not as a failure of this document.
  if (!soffice_running()) return {protocol::kStopped, "soffice is no longer running"};
  try {
    // Hidden and Silent keep windows and questions away, since nobody is there to answer them;
    // ReadOnly is enough because the source is only read.
    const std::vector<beans::PropertyValue> load_arguments = {
        property("Referer", uno::Any(OUString("private:OpenEvent"))), property("ReadOnly", uno::Any(true)),
        property("OpenNewView", uno::Any(true)), property("Hidden", uno::Any(true)),
        property("Silent", uno::Any(true))};
    uno::Reference<lang::XComponent> loaded;
    try {
      // "_blank" gives the document a frame of its own. The two exceptions caught here concern the
      // document; a lost connection passes on to the outer handlers.
      loaded = connection_->desktop->loadComponentFromURL(file_url(input), "_blank", 0, sequence(load_arguments));
    } catch (const lang::IllegalArgumentException& error) {
      return {protocol::kFailed, "the source file could not be loaded", to_utf8(error.Message)};
    } catch (const io::IOException& error) {
      return {protocol::kFailed, "the source file could not be loaded", to_utf8(error.Message)};
    }
    // LibreOffice can also refuse a document by returning nothing. The third field is sent even
    // so, because a failed message carries a reason and a said.
    if (!loaded.is()) return {protocol::kFailed, "the source file could not be loaded", ""};
    // From here on every way out closes the document, and does so before the caller gets the
    // reply. Documents thus do not pile up in a soffice that serves many requests.
    const LoadedDocument document(loaded);

    const OUString output_url = file_url(output);
    Target parsed = parse_target(target);
    if (parsed.filter.isEmpty()) {
      parsed.filter = guess_filter(connection_->types, connection_->filters, document.get(), output_url);
    }
    // Starts as success and is replaced if a later step fails.
    protocol::Message reply = {protocol::kDone, to_utf8(parsed.filter)};
    if (parsed.filter.isEmpty()) {
      reply = {protocol::kFailed, "no export filter for " + target + " fits the document", ""};
    } else {
      std::vector<beans::PropertyValue> store_arguments = {property("Overwrite", uno::Any(true)),
                                                           property("FilterName", uno::Any(parsed.filter))};
      if (parsed.has_options) store_arguments.push_back(property("FilterOptions", uno::Any(parsed.options)));
      try {
        // A document that cannot be stored throws a RuntimeException here, which is answered below
        // as "LibreOffice failed".
        const uno::Reference<frame::XStorable> storable(document.get(), uno::UNO_QUERY_THROW);
        // storeToURL writes a copy and leaves the loaded document tied to its source.
        storable->storeToURL(output_url, sequence(store_arguments));
      } catch (const io::IOException& error) {
        reply = {protocol::kFailed, "the result could not be written", to_utf8(error.Message)};
      }
    }
    return reply;
  } catch (const lang::DisposedException& error) {
    // DisposedException is a RuntimeException, so it must be caught first. It means the connection
    // is gone, and the reply is stopped without asking whether the process still runs; the helper
    // then ends.
    return {protocol::kStopped, "LibreOffice stopped: " + to_utf8(error.Message)};
  } catch (const uno::RuntimeException& error) {
    // A RuntimeException may come from a crash or from this document alone. If soffice still runs,
    // the reply is failed and the helper goes on to the next request.
    if (!soffice_running()) return {protocol::kStopped, "LibreOffice stopped: " + to_utf8(error.Message)};
    return {protocol::kFailed, "LibreOffice failed", to_utf8(error.Message)};
  } catch (const uno::Exception& error) {
    return {protocol::kFailed, "LibreOffice failed", to_utf8(error.Message)};
  }
}

}  // namespace parvello::office
