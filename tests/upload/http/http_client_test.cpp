// TNetHTTP against scripted peers on loopback: the exact request bytes, every
// reply framing and failure over a real socket, time limits and connections.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "upload/http/reply_cases.h"
#include "support/scripted_peer.h"
#include "upload/http/http_client.h"
#include "upload/http/proxy.h"
#include "upload/http/addresses.h"
#include "upload/http/body_stream.h"

namespace {

std::string Url(const ScriptedPeer& peer, const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(peer.Port()) + path;
}

// A body source over bytes in memory that may claim more than it holds.
class BytesSource : public TNetBaseStream {
 public:
  explicit BytesSource(std::string bytes, std::int64_t claimedSize = -1)
      : bytes_(std::move(bytes)),
        size_(claimedSize >= 0 ? claimedSize : static_cast<std::int64_t>(bytes_.size())) {}
  std::size_t Read(void* buffer, std::size_t count) override {
    std::size_t n = std::min(count, bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    largestRead = std::max(largestRead, count);
    return n;
  }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    if (origin == TSeekOrigin::soEnd) return size_;
    if (origin == TSeekOrigin::soBeginning) at_ = static_cast<std::size_t>(offset);
    return static_cast<std::int64_t>(at_);
  }
  std::size_t largestRead = 0;

 private:
  std::string bytes_;
  std::int64_t size_;
  std::size_t at_ = 0;
};

const char kOk[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

TEST(HttpClient, GetSendsExactlyTheVersionRequest) {
  ScriptedPeer peer({{kOk}});
  TNetHTTP client;
  EXPECT_EQ(client.HttpGetText(Url(peer, "/ver.txt")), "ok");
  std::vector<std::string> requests = peer.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0],
            "GET /ver.txt HTTP/1.1\r\n"
            "Host: 127.0.0.1:" +
                std::to_string(peer.Port()) +
                "\r\n"
                "Accept: text/html, */*\r\n"
                "Accept-Encoding: identity\r\n"
                "User-Agent: Mozilla/3.0 (compatible; Pondix Screenshot Loader)\r\n"
                "\r\n");
}

TEST(HttpClient, PostSendsExactlyTheUploadRequestAndRestoresTheVersion) {
  ScriptedPeer peer({{"HTTP/1.0 200 OK\r\n\r\ngood:link"}});
  std::string body = "--b\r\nbinary \0\xFF bytes\r\n--b--\r\n";
  body += std::string(100000, 'x');  // several 32 KiB pieces
  BytesSource source(body);
  TNetHTTP client;
  client.Request().ContentType = "multipart/form-data; boundary=b";
  EXPECT_EQ(client.HttpPostText(Url(peer, "/pic/upload.php?x=1#frag"), source), "good:link");
  EXPECT_EQ(client.ProtocolVersion, TNetHTTPProtocolVersion::pv1_1);
  EXPECT_LE(source.largestRead, 32768u);
  std::vector<std::string> requests = peer.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0],
            "POST /pic/upload.php?x=1 HTTP/1.0\r\n"
            "Connection: keep-alive\r\n"
            "Content-Type: multipart/form-data; boundary=b\r\n"
            "Content-Length: " +
                std::to_string(body.size()) +
                "\r\n"
                "Host: 127.0.0.1:" +
                std::to_string(peer.Port()) +
                "\r\n"
                "Accept: text/html, */*\r\n"
                "Accept-Encoding: identity\r\n"
                "User-Agent: Mozilla/3.0 (compatible; Pondix Screenshot Loader)\r\n"
                "\r\n" +
                body);
}

TEST(HttpClient, EveryFramingAndFailureOverASocket) {
  for (const ReplyCase& c : ReplyCases()) {
    if (!c.cleanEnd) continue;  // a plain TCP close is the end itself
    ScriptedPeer peer({{c.reply}});
    TNetHTTP client;
    client.MaxReplySize = kTestReplyCap;
    ExpectOutcome(c, [&] { return client.HttpGetText(Url(peer, "/")); });
    EXPECT_EQ(peer.Requests().size(), 1u) << c.name << ": no second request, no redirect followed";
  }
}

TEST(HttpClient, LocalhostInAnyCaseIsLoopbackWithoutLookup) {
  ScriptedPeer peer({{kOk}, {kOk}});
  for (const char* name : {"LocalHost", "LOCALHOST"}) {
    TNetHTTP client;
    EXPECT_EQ(client.HttpGetText("http://" + std::string(name) + ":" + std::to_string(peer.Port()) + "/a/b"),
              "ok");
  }
  std::vector<std::string> requests = peer.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0].find("\r\nHost: LocalHost:" + std::to_string(peer.Port()) + "\r\n"),
            std::string::npos);
}

TEST(HttpClient, KeepAliveFollowsTheVersionAndTheReplysConnectionHeader) {
  const struct {
    bool post;
    const char* headers;
    bool keptOpen;
  } cases[] = {
      {false, "", true},
      {false, "Connection: close\r\n", false},
      {false, "Proxy-Connection:  Close \r\n", false},
      {true, "", false},
      {true, "Connection: Keep-Alive\r\n", true},
      {true, "Connection: close\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.post ? "POST " : "GET ") + c.headers);
    PeerExchange exchange{std::string("HTTP/1.1 200 OK\r\n") + c.headers + "Content-Length: 2\r\n\r\nok",
                          false};
    ScriptedPeer peer({exchange});
    TNetHTTP client;
    BytesSource source("data");
    EXPECT_EQ(c.post ? client.HttpPostText(Url(peer, "/"), source) : client.HttpGetText(Url(peer, "/")),
              "ok");
    EXPECT_EQ(client.Connected(), c.keptOpen);
    EXPECT_EQ(client.Response().KeepAlive, c.keptOpen);
  }
}

TEST(HttpClient, ASecondGetReusesTheKeptConnectionAndAPostDoesNot) {
  PeerExchange keep{kOk, false};
  ScriptedPeer peer({keep, keep, {kOk}});
  TNetHTTP client;
  EXPECT_EQ(client.HttpGetText(Url(peer, "/1")), "ok");
  EXPECT_EQ(client.HttpGetText(Url(peer, "/2")), "ok");
  BytesSource source("x");
  EXPECT_EQ(client.HttpPostText(Url(peer, "/3"), source), "ok");
  EXPECT_EQ(peer.Requests().size(), 3u);
  EXPECT_EQ(peer.Connections(), 2);
}

TEST(HttpClient, BodySourceRunningDryRaisesNoDataToRead) {
  ScriptedPeer peer({{kOk}});
  BytesSource source("short", 50);
  TNetHTTP client;
  try {
    client.HttpPostText(Url(peer, "/"), source);
    ADD_FAILURE() << "nothing raised";
  } catch (const ENetNoDataToRead& e) {
    EXPECT_EQ(e.Message(), "No data to read.");
  }
  EXPECT_FALSE(client.Connected());
}

TEST(HttpClient, SilentPeerHitsTheReadLimit) {
  ScriptedPeer peer({{"", true, true}});
  TNetHTTP client;
  client.ReadTimeout = 300;
  auto started = std::chrono::steady_clock::now();
  try {
    client.HttpGetText(Url(peer, "/"));
    ADD_FAILURE() << "nothing raised";
  } catch (const ENetReadTimeout& e) {
    EXPECT_EQ(e.Message(), "Read Timeout");
  }
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250));
  EXPECT_FALSE(client.Connected());
}

// A peer that never ends the head of its reply, or trickles it, ends the
// exchange with an exception that names the bound, soon and with the memory
// of one bounded head.
TEST(HttpClient, HostilePeersEndTheExchangeWithTheirBound) {
  const struct {
    const char* what;
    PeerExchange exchange;
    const char* raised;
    const char* message;
  } cases[] = {
      {"endless header lines",
       {"HTTP/1.1 200 OK\r\n", true, false, "X-Flood: " + std::string(16000, 'x') + "\r\n"},
       "ENetMaxHeaderSizeExceeded",
       "Max header size exceeded."},
      {"endless interim replies",
       {"", true, false, "HTTP/1.1 100 Continue\r\n\r\n"},
       "ENetMaxInterimRepliesExceeded",
       "Max interim replies exceeded."},
      {"a byte every 50 ms",
       {"HTTP/1.1 200 OK\r\nX-Slow: ", true, false, "x", 50},
       "ENetExchangeTimeout",
       "Exchange timed out."},
  };
  for (const auto& c : cases) {
    ScriptedPeer peer({c.exchange});
    TNetHTTP client;
    client.ReadTimeout = 1000;  // never reached: each peer keeps sending
    client.ExchangeTimeout = 700;
    auto started = std::chrono::steady_clock::now();
    try {
      client.HttpGetText(Url(peer, "/ver.txt"));
      ADD_FAILURE() << c.what << ": nothing raised";
    } catch (const ENetException& e) {
      EXPECT_STREQ(e.ClassName(), c.raised) << c.what;
      EXPECT_EQ(e.Message(), c.message) << c.what;
    }
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_LT(took, std::chrono::seconds(10)) << c.what;
    if (std::string(c.raised) == "ENetExchangeTimeout") {
      EXPECT_GE(took, std::chrono::milliseconds(650));
    }
    EXPECT_FALSE(client.Connected()) << c.what;
  }
}

TEST(HttpClient, FailingStatusWithAStalledBodyStillReportsTheStatusAndDropsTheConnection) {
  ScriptedPeer peer({{"HTTP/1.1 404 Not Found\r\nContent-Length: 10\r\n\r\nabc", false}});
  TNetHTTP client;
  client.ReadTimeout = 200;
  try {
    client.HttpGetText(Url(peer, "/"));
    ADD_FAILURE() << "nothing raised";
  } catch (const ENetHTTPProtocolException& e) {
    EXPECT_EQ(e.ErrorCode(), 404);
    EXPECT_EQ(e.ErrorMessage(), "abc");
  }
  EXPECT_FALSE(client.Connected());
}

TEST(HttpClient, UnansweredConnectHitsTheConnectLimit) {
  FullBacklogListener listener;
  TNetHTTP client;
  client.ConnectTimeout = 300;
  try {
    client.HttpGetText("http://127.0.0.1:" + std::to_string(listener.Port()) + "/");
    ADD_FAILURE() << "nothing raised";
  } catch (const ENetConnectTimeout& e) {
    EXPECT_EQ(e.Message(), "Connect timed out.");
  }
}

TEST(HttpClient, RefusedConnectionIsASocketError) {
  TNetHTTP client;
  try {
    client.HttpGetText("http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/");
    ADD_FAILURE() << "nothing raised";
  } catch (const ENetSocketError& e) {
    EXPECT_STREQ(e.ClassName(), "ENetSocketError");
    EXPECT_EQ(e.LastError(), 10061);
    EXPECT_EQ(e.Message(), "Socket Error # 10061\r\nConnection refused.");
  }
}

TEST(HttpClient, UnsupportedSchemesFailBeforeConnecting) {
  const struct {
    const char* url;
    const char* raised;
    const char* message;
  } cases[] = {
      {"ftp://127.0.0.1/", "ENetUnknownProtocol", ""},
      {"127.0.0.1/ver.txt", "ENetUnknownProtocol", ""},
  };
  for (const auto& c : cases) {
    TNetHTTP client;
    try {
      client.HttpGetText(c.url);
      ADD_FAILURE() << c.url << ": nothing raised";
    } catch (const ENetException& e) {
      EXPECT_STREQ(e.ClassName(), c.raised) << c.url;
      EXPECT_EQ(e.Message(), c.message) << c.url;
    }
  }
}

TEST(HttpClient, UrlPartsMakeTheTargetAndTheHost) {
  const struct {
    const char* url;
    const char* host;
    const char* port;
    const char* target;
  } cases[] = {
      {"http://pondix.example/ver.txt", "pondix.example", "", "/ver.txt"},
      {"http://pondix.example", "pondix.example", "", "/"},
      {"http://pondix.example:8080/pic/upload.php?a=b&c#top", "pondix.example", "8080",
       "/pic/upload.php?a=b&c"},
      {"http://user:pw@h:80/a/b/", "h", "80", "/a/b/"},
      {"HTTP://h?q", "h", "", "/?q"},
      {"http://[::1]:8080/a", "[::1]", "8080", "/a"},
      {"http://[::1]/a", "[::1]", "", "/a"},
  };
  for (const auto& c : cases) {
    TNetURI uri = ParseURI(c.url);
    EXPECT_EQ(uri.Host, c.host) << c.url;
    EXPECT_EQ(uri.Port, c.port) << c.url;
    EXPECT_EQ(uri.Path + uri.Document + uri.Params, c.target) << c.url;
  }
}

// The build settings and psl's --host: a scheme is optional and only http or
// https; without one a site is plain HTTP.
TEST(HttpClient, SiteSettingsGiveTheAddresses) {
  const struct {
    const char* setting;
    const char* url;  // of "/ver.txt"; nullptr when the setting is refused
    const char* host;
  } cases[] = {
      {"pondix.example", "http://pondix.example/ver.txt", "pondix.example"},
      {"127.0.0.1:38080", "http://127.0.0.1:38080/ver.txt", "127.0.0.1"},
      {"http://127.0.0.1:38080", "http://127.0.0.1:38080/ver.txt", "127.0.0.1"},
      {"HTTPS://pics.example.org", "https://pics.example.org/ver.txt", "pics.example.org"},
      {"https://127.0.0.1:8443", "https://127.0.0.1:8443/ver.txt", "127.0.0.1"},
      {"ftp://pondix.example", nullptr, nullptr},
      {"https://", nullptr, nullptr},
      {"https://host:", nullptr, nullptr},
      {"host:80x", nullptr, nullptr},
      {"host:123456", nullptr, nullptr},
      {"https://host/path", nullptr, nullptr},
      {"user@host", nullptr, nullptr},
      {"[::1]:8080", "http://[::1]:8080/ver.txt", "[::1]"},
      {"https://[2001:db8::5]", "https://[2001:db8::5]/ver.txt", "[2001:db8::5]"},
      {"[::1", nullptr, nullptr},
      {"[::1]x", nullptr, nullptr},
      {"[host]:80", nullptr, nullptr},
      {"", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    std::optional<TNetSite> site = ParseSite(c.setting);
    ASSERT_EQ(site.has_value(), c.url != nullptr) << c.setting;
    if (!site) continue;
    EXPECT_EQ(site->Url("/ver.txt"), c.url) << c.setting;
    EXPECT_EQ(site->Host, c.host) << c.setting;
  }
}

TNetProxyChoice Through(std::vector<TNetRoute> routes) {
  return [routes](const TNetURI&) { return routes; };
}

TNetProxy ProxyAt(std::uint16_t port, std::string user = "", std::string password = "") {
  return {"127.0.0.1", port, std::move(user), std::move(password)};
}

// Through a proxy the request line names the whole address; nothing else of
// the direct request changes.
TEST(HttpProxy, APlainRequestIsTheDirectOneWithTheWholeAddress) {
  for (bool post : {false, true}) {
    ScriptedPeer service({{kOk}}), proxy({{kOk}});
    const std::string url = Url(service, "/pic/upload.php?x=1");
    for (bool viaProxy : {false, true}) {
      TNetHTTP client;
      client.Proxies = viaProxy ? Through({ProxyAt(proxy.Port())}) : Through({std::nullopt});
      client.Request().ContentType = "multipart/form-data; boundary=b";
      BytesSource source("--b\r\nbody\r\n--b--\r\n");
      EXPECT_EQ(post ? client.HttpPostText(url, source) : client.HttpGetText(url), "ok");
    }
    std::string direct = service.Requests().at(0), proxied = proxy.Requests().at(0);
    const std::string method = post ? "POST " : "GET ";
    ASSERT_EQ(direct.rfind(method + "/pic/", 0), 0u) << direct;
    EXPECT_EQ(proxied, method + url + direct.substr(method.size() + 19));
  }
}

TEST(HttpProxy, AProxyThatCannotBeReachedGivesWayToTheNext) {
  ScriptedPeer proxy({{kOk}});
  TNetHTTP client;
  client.Proxies = Through({ProxyAt(UnusedLoopbackPort()), ProxyAt(proxy.Port())});
  EXPECT_EQ(client.HttpGetText("http://pictures.psl.test/ver.txt"), "ok");
  EXPECT_EQ(proxy.Requests().at(0).rfind("GET http://pictures.psl.test/ver.txt HTTP/1.1\r\n", 0), 0u);

  client.Proxies = Through({ProxyAt(UnusedLoopbackPort())});
  try {
    client.HttpGetText("http://pictures.psl.test/ver.txt");
    ADD_FAILURE() << "nothing raised";
  } catch (const ENetProxyError& e) {
    EXPECT_EQ(e.Message().rfind("Proxy 127.0.0.1:", 0), 0u) << e.Message();
    EXPECT_NE(e.Message().find(" cannot be reached: Socket Error # 10061"), std::string::npos) << e.Message();
    EXPECT_TRUE(e.ServiceNotReached());
  }
}

const char kSignIn[] =
    "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"x\"\r\n"
    "Content-Length: 4\r\n\r\ndeny";
const char kNoSignIn[] =
    "asked for a sign-in that could not be given: \"HTTP/1.1 407 Proxy Authentication Required\"";

// Each proxy's answer that is no way to the service is the exchange's failure,
// soon, and names the proxy; only a proxy that could not reach the service
// counts as the service not reached.
TEST(HttpProxy, ProxysOwnFailuresNameIt) {
  const struct {
    std::vector<PeerExchange> script;
    bool tls;
    const char* user;
    std::string message;  // after "Proxy 127.0.0.1:PORT "
    bool notReached = false;
  } cases[] = {
      {{{"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx"}},
       true,
       "",
       "answered CONNECT with a body: \"HTTP/1.1 200 OK\""},
      {{{"\x16\x03\x01\x02garbage\r\n\r\n"}}, true, "", "gave no HTTP reply: \"????garbage\""},
      {{{"HTTP/1.1 403 Forbidden\r\n\r\n"}}, true, "", "refused the tunnel: \"HTTP/1.1 403 Forbidden\""},
      {{{"HTTP/1.1 503 No\r\n\r\n"}}, true, "", "could not reach the service: \"HTTP/1.1 503 No\"", true},
      {{{"HTTP/1.1 504 No\r\n\r\n"}}, false, "", "could not reach the service: \"HTTP/1.1 504 No\"", true},
      {{{"HTTP/1.1 200 OK\r\nX: ", true, false, "x", 50}},
       true,
       "",
       "failed to open a tunnel: Exchange timed out.",
       true},
      {{{kSignIn}}, true, "", kNoSignIn},
      // Basic once, with the proxy address's credentials: asked again, they were refused.
      {{{kSignIn, false}, {kSignIn, false}}, true, "u", kNoSignIn},
      {{{kSignIn}, {kSignIn}}, false, "u", kNoSignIn},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    ScriptedPeer proxy(c.script);
    TNetHTTP client;
    client.ExchangeTimeout = 700;
    client.Proxies = Through({ProxyAt(proxy.Port(), c.user, "p")});
    auto started = std::chrono::steady_clock::now();
    try {
      client.HttpGetText(c.tls ? "https://pictures.psl.test/" : "http://pictures.psl.test/");
      ADD_FAILURE() << "nothing raised";
    } catch (const ENetProxyError& e) {
      EXPECT_EQ(e.Message(), "Proxy 127.0.0.1:" + std::to_string(proxy.Port()) + " " + c.message);
      EXPECT_EQ(e.ServiceNotReached(), c.notReached);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    std::vector<std::string> requests = proxy.Requests();
    const char* connect = "CONNECT pictures.psl.test:443 HTTP/1.1\r\nHost: pictures.psl.test:443\r\n";
    EXPECT_EQ(requests.at(0).rfind(c.tls ? connect : "GET http://pictures.psl.test/ HTTP/1.1\r\n", 0), 0u);
    ASSERT_EQ(requests.size(), *c.user != '\0' ? 2u : 1u);
    if (requests.size() == 2) {
      EXPECT_NE(requests[1].find("\r\nProxy-Authorization: Basic dTpw\r\n\r\n"), std::string::npos);
    }
  }
}

std::string RouteNames(const TNetRoutes& routes) {
  std::string all;
  for (const TNetRoute& r : routes) all += (all.empty() ? "" : " ") + (r ? r->Name() : "DIRECT");
  return all;
}

// Which proxy the settings name, as Windows keeps them and as curl reads
// the environment; nullptr: a setting that cannot be used.
TEST(HttpProxy, SettingsChooseTheRoute) {
  const std::pair<const char*, const char*> lists[] = {
      {"http=a:81;https=b:82 ftp=c", "b:82"},
      {"http=a:81", ""},
      {"proxy.corp:8080", "proxy.corp:8080"},
      {"PROXY a:1; SOCKS s:2; PROXY [::1]:3; DIRECT", "a:1 [::1]:3 DIRECT"},
      {"http://p", "p:80"},
      {"a:99999", nullptr},
      {"ftp://a:1", nullptr},
      {"a:1/x", nullptr},
      {"PROXY ", nullptr},
  };
  for (auto [list, names] : lists) {
    if (names == nullptr) {
      EXPECT_THROW(ParseProxyList(list, "https"), ENetProxyError) << list;
    } else {
      EXPECT_EQ(RouteNames(ParseProxyList(list, "https")), names) << list;
    }
  }
  // A Windows bypass list, and curl's no_proxy: each host bypassed or not.
  const std::vector<std::string> windows[] = {{"intranet", "<local>", "yes"},
                                              {"pics.example.org", "<local>", "no"},
                                              {"Pics.Example.org", "*.example.org;10.*", "yes"},
                                              {"example.org", "*.example.org", "no"}};
  for (const auto& b : windows)
    EXPECT_EQ(BypassedByList(b[0], b[1]), b[2] == "yes") << b[0] << " in " << b[1];
  const std::vector<std::string> curl[] = {{"a.example.org", "other, .example.org", "yes"},
                                           {"badexample.org", "example.org", "no"},
                                           {"[::1]", "::1", "yes"},
                                           {"any", " * ", "yes"}};
  for (const auto& b : curl)
    EXPECT_EQ(BypassedByNoProxy(b[0], b[1]), b[2] == "yes") << b[0] << " in " << b[1];
  TNetProxy withUser = ParseProxyUrl("http://us%40er:p%3Ass@proxy:3128/", 1080);
  EXPECT_EQ(withUser.User + " " + withUser.Password + " " + withUser.Name(), "us@er p:ss proxy:3128");
  EXPECT_EQ(ParseProxyUrl("proxy", 1080).Name(), "proxy:1080");

#ifndef _WIN32
  // http_proxy, https_proxy, HTTPS_PROXY, no_proxy; the upper-case HTTP_PROXY
  // may come from a request's header and is never taken.
  const std::vector<std::string> environments[] = {
      {"http://p:1", "", "", "", "http://h/", "p:1"},     {"", "", "", "", "http://h/", "DIRECT"},
      {"http://p:1", "", "", "", "https://h/", "DIRECT"}, {"", "", "q:2", "", "https://h/", "q:2"},
      {"", "s:3", "q:2", "", "https://h/", "s:3"},        {"p:1", "", "", "h,x", "http://h/", "DIRECT"},
  };
  setenv("HTTP_PROXY", "p:1", 1);
  const char* const names[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "no_proxy"};
  for (const auto& e : environments) {
    for (int i = 0; i < 4; ++i) setenv(names[i], e[i].c_str(), 1);
    EXPECT_EQ(RouteNames(SystemProxies(ParseURI(e[4]))), e[5]) << e[0] << e[1] << e[2] << e[3];
  }
  for (const char* name : names) unsetenv(name);
  unsetenv("HTTP_PROXY");
#endif
}

}  // namespace
