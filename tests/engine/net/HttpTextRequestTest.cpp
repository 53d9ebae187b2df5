/*
 * Checks which addresses HttpTextRequest accepts and how a request that can't connect ends. A
 * refused address gives a null request, while an accepted one is polled with Done before its
 * result is taken.
 */
#include "engine/net/HttpTextRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace figura::engine {
namespace {

TEST(HttpTextRequest, PlainHttpOnlyReachesThisMachine) {
    struct Case {
        const char* url;
        bool allowLoopbackHttp;
        bool allowed;
    };
    // The whole host must match: 127.0.0.1.config.example only begins like the loopback address
    // and is refused over plain http.
    for (const Case& c :
         {Case{"https://config.example/values", true, true}, Case{"http://127.0.0.1:8765/config", true, true},
          Case{"http://localhost:8765/config", true, true}, Case{"http://127.0.0.1:8765/config", false, false},
          Case{"http://config.example/values", true, false},
          Case{"http://127.0.0.1.config.example/values", true, false}, Case{"file:///etc/passwd", true, false},
          Case{"ftp://config.example/v", true, false}, Case{"https://user@config.example/values", true, false},
          Case{"", true, false}}) {
        HttpTextOptions o;
        o.allowLoopbackHttp = c.allowLoopbackHttp;
        std::string why;
        EXPECT_EQ(HttpTextRequest::IsAllowed(c.url, o, &why), c.allowed) << c.url;
        // A reason is written exactly when the address is refused.
        EXPECT_EQ(why.empty(), c.allowed) << c.url;
    }
}

TEST(HttpTextRequest, RefusedAddressStartsNothing) {
    EXPECT_EQ(HttpTextRequest::Start("http://config.example/values"), nullptr);
}

TEST(HttpTextRequest, UnreachableServerFailsWithAReason) {
    auto r = HttpTextRequest::Start("http://127.0.0.1:1/config");
    ASSERT_NE(r, nullptr);
    // Waits at most 500 times 10 ms, about 5 s, so a request that never finishes fails the next
    // assertion instead of hanging the run.
    for (int i = 0; i < 500 && !r->Done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(r->Done());
    const HttpTextResult result = r->TakeResult();
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_TRUE(result.body.empty());
}

} // namespace
} // namespace figura::engine
