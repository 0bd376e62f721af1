// The client and the psl tool against real peers: the reference service,
// whose PHP multipart parser must receive exactly our login and file bytes,
// and a plain HTTP/1.0 server whose replies end with the close.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "support/scripted_peer.h"
#include "build_config.h"
#include "upload/http/http_client.h"
#include "upload/multipart.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMaxSize = 200000;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A JPEG start followed by bytes that look like part boundaries and line ends.
std::string PictureBytes(std::size_t n, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes = "\xFF\xD8\xFF\xE0";
  while (bytes.size() < n) {
    bytes += static_cast<char>(generator());
    if (generator() % 97 == 0) bytes += "\r\n--------1209260507\r\n";
  }
  bytes.resize(n);
  return bytes;
}

int RunShell(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ReferenceService : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = fs::temp_directory_path() / ("psl-service-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_ / "work");
    port_ = UnusedLoopbackPort();
    ASSERT_EQ(RunShell(Script() + " start " + std::to_string(port_) + " '" + Storage().string() + "' " +
                       std::to_string(kMaxSize)),
              0);
  }
  static void TearDownTestSuite() {
    RunShell(Script() + " stop '" + Storage().string() + "'");
    // What a test started in its folder, even when it ended early.
    RunShell("cd '" + (folder_ / "work").string() + "' && " + Script() +
             " stop tls-storage; for s in squid-*; do " +
             "bash " PSL_SOURCE_DIR "/scripts/squid.sh stop $s; done");
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(folder_ / "work");
  }
  void TearDown() override { fs::current_path(previous_); }

  static std::string Script() { return std::string(PSL_SOURCE_DIR) + "/scripts/service.sh"; }
  static fs::path Storage() { return folder_ / "storage"; }
  static std::string Host() { return "127.0.0.1:" + std::to_string(port_); }

  static std::string Post(const std::string& login, const std::string& fileName) {
    TNetHTTP client;
    TNetMultiPartFormDataStream form;
    form.AddValueField("login", login);
    form.AddFilePart("pic", fileName, "image/pjpeg");
    return PostForm(client, ParseURI("http://" + Host() + "/pic/upload.php"), form);
  }

  // Runs the tool; its standard output and error come back through files.
  static int Tool(const std::string& arguments, std::string& out, std::string& err,
                  const std::string& environment = "") {
    int code = RunShell("env -u http_proxy -u https_proxy -u HTTPS_PROXY " + environment + " " +
                        std::string(PSL_TOOL) + " " + arguments + " >tool.out 2>tool.err");
    out = ReadFile("tool.out");
    err = ReadFile("tool.err");
    return code;
  }

  static inline fs::path folder_;
  static inline std::uint16_t port_ = 0;
  fs::path previous_;
};

TEST_F(ReferenceService, ParserReceivesExactlyOurLoginAndFileBytes) {
  const std::string login = "\xC8\xE2\xE0\xED o'neil & co; x=\"1\"\t%20";
  const std::string picture = PictureBytes(150000, 7);
  WriteFile("31337.jpg", picture);

  std::string reply = Post(login, "31337.jpg");
  const std::string prefix = "good:http://" + Host() + "/pic/";
  ASSERT_EQ(reply.substr(0, prefix.size()), prefix) << reply;
  std::string name = reply.substr(prefix.size());
  EXPECT_EQ(ReadFile(Storage() / (name + ".login")), login);
  EXPECT_EQ(ReadFile(Storage() / (name + ".filename")), "31337.jpg");
  EXPECT_EQ(ReadFile(Storage() / name), picture);

  // The link serves the picture back: a binary body framed by its length.
  TNetHTTP client;
  EXPECT_EQ(client.HttpGetText(reply.substr(5)), picture);
}

TEST_F(ReferenceService, RefusalsAndVersionText) {
  WriteFile("big.jpg", PictureBytes(kMaxSize + 1, 1));
  WriteFile("text.jpg", "not a picture");
  WriteFile("empty.jpg", "");
  EXPECT_EQ(Post("a", "big.jpg"), "max size");
  EXPECT_EQ(Post("a", "text.jpg"), "error");
  EXPECT_EQ(Post("a", "empty.jpg"), "error");

  WriteFile(Storage() / "ver.txt", "2.5\r\n");
  TNetHTTP client;
  EXPECT_EQ(client.HttpGetText("http://" + Host() + "/ver.txt"), "2.5\r\n");
  fs::remove(Storage() / "ver.txt");
}

TEST_F(ReferenceService, MissingPageIsAProtocolFailureWithItsBody) {
  TNetHTTP client;
  try {
    client.HttpGetText("http://" + Host() + "/nothing/here");
    ADD_FAILURE() << "nothing raised";
  } catch (const ENetHTTPProtocolException& e) {
    EXPECT_EQ(e.ErrorCode(), 404);
    EXPECT_EQ(e.Message(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(e.ErrorMessage(), "not found");
  }
}

TEST_F(ReferenceService, ToolPrintsTheLinkTheRefusalOrTheFailure) {
  WriteFile("777.jpg", PictureBytes(5000, 3));
  WriteFile("bad.jpg", "GIF89a");
  std::string out, err;

  EXPECT_EQ(Tool("upload 777.jpg --login me --host " + Host(), out, err), 0) << err;
  EXPECT_EQ(out.substr(0, 12 + Host().size()), "http://" + Host() + "/pic/");
  EXPECT_EQ(out.back(), '\n');
  EXPECT_EQ(err, "");
  std::string name = out.substr(12 + Host().size(), out.size() - 13 - Host().size());
  EXPECT_EQ(ReadFile(Storage() / (name + ".login")), "me");

  // The login as the program takes it from "config.pl": the first line, bytes as they are.
  WriteFile("config.pl", "\xC8\xE2\xE0\xED \r\nsecond line\r\n");
  EXPECT_EQ(Tool("upload 777.jpg --login-file config.pl --host " + Host(), out, err), 0) << err;
  name = out.substr(12 + Host().size(), out.size() - 13 - Host().size());
  EXPECT_EQ(ReadFile(Storage() / (name + ".login")), "\xC8\xE2\xE0\xED ");
  // Each failure is one line that names the file or host it concerns first.
  EXPECT_EQ(Tool("upload 777.jpg --login-file none.pl --host " + Host(), out, err), 1);
  EXPECT_EQ(err.rfind("none.pl: EFOpenError: Cannot open file \"", 0), 0u) << err;

  EXPECT_EQ(Tool("upload bad.jpg --host " + Host(), out, err), 3);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "error");

  EXPECT_EQ(Tool("upload missing.jpg --host " + Host(), out, err), 1);
  EXPECT_EQ(err.rfind("missing.jpg: EFOpenError: Cannot open file \"", 0), 0u) << err;

  const std::string refusing = "127.0.0.1:" + std::to_string(UnusedLoopbackPort());
  EXPECT_EQ(Tool("upload 777.jpg --host " + refusing, out, err), 1);
  EXPECT_EQ(err, refusing + ": ENetSocketError: Socket Error # 10061 Connection refused.\n");

  // A verdict the connection cut short is no verdict: a failure, never a refusal.
  const std::string cutReplies[] = {"HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\ngood:http://x/1.jpg",
                                    "HTTP/1.1 200 OK\r\n"};
  for (const std::string& cut : cutReplies) {
    ScriptedPeer peer({{cut}});
    EXPECT_EQ(Tool("upload 777.jpg --host 127.0.0.1:" + std::to_string(peer.Port()), out, err), 1) << cut;
    EXPECT_EQ(out, "");
    EXPECT_EQ(
        err.rfind("127.0.0.1:" + std::to_string(peer.Port()) + ": ENetReplyIncomplete: Reply cut short: ", 0),
        0u)
        << err;
  }

  WriteFile(Storage() / "ver.txt", "3.0");
  EXPECT_EQ(Tool("version --host " + Host(), out, err), 0);
  EXPECT_EQ(out, "3.0");
  fs::remove(Storage() / "ver.txt");

  // A usage error says first what was wrong, then shows the usage.
  const std::pair<const char*, const char*> usages[] = {
      {"upload", "upload takes one file, 0 given"},
      {"upload a b", "upload takes one file, 2 given"},
      {"upload a --host", "--host needs a value"},
      {"version extra", "version takes no file"},
      {"version --login x", "unknown option --login"},
      {"upload a --login x --login-file y", "--login and --login-file exclude each other"},
      {"shoot", "unknown command \"shoot\""},
      {"", "no command given"},
  };
  for (auto [usage, problem] : usages) {
    EXPECT_EQ(Tool(usage, out, err), 2) << usage;
    EXPECT_EQ(err.rfind(std::string("psl: ") + problem + "\nusage: psl ", 0), 0u) << err;
    EXPECT_EQ(out, "");
  }
  // Asked for, the usage and the version go to standard output.
  for (const char* help : {"--help", "-h"}) {
    EXPECT_EQ(Tool(help, out, err), 0) << help;
    EXPECT_EQ(out.rfind("usage: psl ", 0), 0u) << out;
    EXPECT_NE(out.find("exit codes: 0 done, 1 failed"), std::string::npos);
    EXPECT_EQ(err, "");
  }
  EXPECT_EQ(Tool("--version", out, err), 0);
  EXPECT_EQ(out, std::string("psl ") + PSL_VERSION + "\n");
}

// A real proxy, squid, which alone resolves the test's name: psl reaches the
// service through it as --proxy or curl's variables name it, plainly, over
// HTTPS through CONNECT, and with a Basic sign-in.
TEST_F(ReferenceService, ThroughSquidWhichAloneKnowsTheName) {
  WriteFile("777.jpg", PictureBytes(5000, 3));
  WriteFile("hosts", "127.0.0.1 pictures.psl.test\n");
  const std::string squid = "bash " + std::string(PSL_SOURCE_DIR) + "/scripts/squid.sh";
  const std::string open = std::to_string(UnusedLoopbackPort()),
                    signIn = std::to_string(UnusedLoopbackPort());
  ASSERT_EQ(RunShell(squid + " start squid-open " + open + " --hosts hosts"), 0);
  ASSERT_EQ(RunShell(squid + " start squid-basic " + signIn + " --hosts hosts --basic me 's3cr:t'"), 0);
  ASSERT_EQ(RunShell("bash " + std::string(PSL_SOURCE_DIR) + "/scripts/test-ca.sh ca"), 0);
  const std::string tlsPort = std::to_string(UnusedLoopbackPort());
  ASSERT_EQ(RunShell(Script() + " start " + tlsPort + " tls-storage --tls ca/good.pem ca/server.key"), 0);
  const std::string named = "pictures.psl.test:" + std::to_string(port_);
  const struct {
    std::string environment;
    std::string arguments;
    int exit;
    std::string out;  // its beginning
  } cases[] = {
      {"", "--host " + named + " --proxy 127.0.0.1:" + open, 0, "http://" + named + "/pic/"},
      {"http_proxy=http://127.0.0.1:" + open, "--host " + named, 0, "http://" + named + "/pic/"},
      {"SSL_CERT_FILE=ca/bundle.crt https_proxy=127.0.0.1:" + open,
       "--host https://pictures.psl.test:" + tlsPort, 0, "https://pictures.psl.test:" + tlsPort + "/pic/"},
      {"", "--host " + named + " --proxy http://me:s3cr%3At@127.0.0.1:" + signIn, 0,
       "http://" + named + "/pic/"},
      {"SSL_CERT_FILE=ca/bundle.crt",
       "--host https://pictures.psl.test:" + tlsPort + " --proxy http://me:s3cr%3At@127.0.0.1:" + signIn, 0,
       "https://pictures.psl.test:" + tlsPort + "/pic/"},
  };
  for (const auto& c : cases) {
    std::string out, err;
    EXPECT_EQ(Tool("upload 777.jpg " + c.arguments, out, err, c.environment), c.exit) << c.arguments << err;
    EXPECT_EQ(out.rfind(c.out, 0), 0u) << c.arguments << ": " << out;
  }
  std::string out, err;
  EXPECT_EQ(Tool("upload 777.jpg --host " + named + " --proxy http://me:wrong@127.0.0.1:" + signIn, out, err),
            1);
  EXPECT_EQ(
      err,
      named + ": ENetProxyError: Proxy 127.0.0.1:" + signIn +
          " asked for a sign-in that could not be given: \"HTTP/1.1 407 Proxy Authentication Required\"\n");
}

// A resolver that never answers holds no exchange past its connect limit.
TEST_F(ReferenceService, ALookupThatNeverEndsIsAbandoned) {
  if (RunShell("unshare -n -m true 2>/dev/null") != 0) GTEST_SKIP() << "no namespaces of our own here";
  WriteFile("resolv.conf", "nameserver 127.0.0.1\noptions timeout:30 attempts:3\n");
  WriteFile("lookup.sh",
            std::string("ip link set lo up && mount --bind resolv.conf /etc/resolv.conf || exit 9\n"
                        "python3 -c 'import socket, time\n"
                        "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
                        "s.bind((\"127.0.0.1\", 53))\ntime.sleep(60)' & silent=$!\n"
                        "sleep 0.5\n") +
                PSL_TOOL +
                " version --noproxy --host unanswered.psl.test 2>tool.err\n"
                "code=$?\nkill $silent\nexit $code\n");
  auto started = std::chrono::steady_clock::now();
  int code = RunShell("unshare -n -m sh lookup.sh");
  auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(code, 1);
  EXPECT_EQ(ReadFile("tool.err"), "unanswered.psl.test: ENetConnectTimeout: Host lookup timed out.\n");
  EXPECT_LT(took, std::chrono::milliseconds(TNetHTTP::kDefaultConnectTimeout + 3000));
}

TEST(PlainHttp10Server, BodyEndsWithTheClose) {
  std::uint16_t port = UnusedLoopbackPort();
  std::string command = std::string("exec php -n ") + PSL_SOURCE_DIR +
                        "/tests/upload/peers/http10_server.php " + std::to_string(port);
  FILE* server = popen(command.c_str(), "r");
  ASSERT_NE(server, nullptr);
  char line[64] = {};
  ASSERT_NE(std::fgets(line, sizeof line, server), nullptr);
  int pid = 0;
  ASSERT_EQ(std::sscanf(line, "ready %d", &pid), 1) << line;

  std::string expected = "You asked for GET /some/doc.txt?q=1 HTTP/1.1\n";
  for (int i = 0; i < 4096; ++i) expected += static_cast<char>(i % 256);
  for (int round = 0; round < 2; ++round) {
    TNetHTTP client;
    EXPECT_EQ(client.HttpGetText("http://127.0.0.1:" + std::to_string(port) + "/some/doc.txt?q=1"), expected);
    EXPECT_FALSE(client.Connected());
  }
  kill(pid, SIGTERM);
  pclose(server);
}

}  // namespace
