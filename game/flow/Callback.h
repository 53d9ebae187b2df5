#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace figura {

namespace detail {

/// What makes two callback targets "the same handler": a bound member (object + method) compares equal
/// however often it is bound, a plain function by its address, any other callable by the wrapper it was
/// put in (copies of one Callback share it, and a chain holding it keeps it alive).
struct CallbackIdentity {
    const void* object = nullptr;
    const std::type_info* method = nullptr; // type of the member pointer, null for the other kinds
    std::array<unsigned char, 2 * sizeof(void*)> methodBits{};
    bool operator==(const CallbackIdentity& o) const {
        const bool sameMethod = method == o.method || (method && o.method && *method == *o.method);
        return object == o.object && sameMethod && methodBits == o.methodBits;
    }
};

} // namespace detail

/// A completion notification taking `Args...` and returning nothing: a chain of targets invoked in the
/// order they were added. An empty Callback is "no callback" (false in a test, invoking it does nothing).
/// Chains are values: adding or removing makes a new chain and never changes one being invoked.
///
///     Callback<> done = [this] { OnFadeDone(); };
///     Callback<int> c = Callback<int>::Bind(this, &Hud::OnScore);   // compares equal to a later Bind
///     c += other;  c -= other;  // remove the last occurrence
template <class... Args> class Callback {
public:
    using Function = std::function<void(Args...)>;

    Callback() = default;

    /// One target from any callable (lambda, std::function, function pointer). An empty std::function or
    /// null pointer gives an empty Callback.
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Callback> && std::is_invocable_v<std::decay_t<F>&, Args...>)
        Callback(F&& f) { // NOLINT: implicit, so a lambda can be passed where a Callback is taken
        using D = std::decay_t<F>;
        ::figura::detail::CallbackIdentity id;
        if constexpr (std::is_pointer_v<D> && std::is_function_v<std::remove_pointer_t<D>>) {
            if (f == nullptr) return;
            id.object = reinterpret_cast<const void*>(f);
        } else if constexpr (std::is_same_v<D, Function>) {
            if (!f) return;
        }
        auto fn = std::make_shared<const Function>(std::forward<F>(f));
        if (!id.object) id.object = fn.get();
        targets = std::make_shared<const Chain>(Chain{Target{std::move(fn), id}});
    }

    /// A bound member function; equal to every other binding of the same object and method.
    template <class T, class M> static Callback Bind(T* object, M T::*method) {
        static_assert(sizeof(M T::*) <= sizeof(::figura::detail::CallbackIdentity::methodBits),
                      "member pointer too large");
        Callback c;
        if (!object || !method) return c;
        ::figura::detail::CallbackIdentity id;
        id.object = object;
        id.method = &typeid(M T::*);
        std::memcpy(id.methodBits.data(), &method, sizeof method);
        auto fn = std::make_shared<const Function>([object, method](Args... a) { (object->*method)(a...); });
        c.targets = std::make_shared<const Chain>(Chain{Target{std::move(fn), id}});
        return c;
    }

    [[nodiscard]] bool IsEmpty() const { return !targets || targets->empty(); }
    explicit operator bool() const { return !IsEmpty(); }
    /// Number of targets in the chain.
    [[nodiscard]] size_t Count() const { return targets ? targets->size() : 0; }

    /// Invokes every target in order. A target that throws stops the rest; the error reaches the caller.
    void operator()(Args... args) const {
        const auto keep = targets; // a target may reassign the variable holding this chain
        if (!keep) return;
        for (const Target& t : *keep) (*t.fn)(args...);
    }

    /// This chain followed by `other`'s targets.
    [[nodiscard]] Callback Combined(const Callback& other) const {
        if (other.IsEmpty()) return *this;
        if (IsEmpty()) return other;
        Chain chain(*targets);
        chain.insert(chain.end(), other.targets->begin(), other.targets->end());
        return FromChain(std::move(chain));
    }
    /// This chain without the last occurrence of `other`'s whole chain (unchanged when it is not in it).
    [[nodiscard]] Callback Removed(const Callback& other) const {
        if (IsEmpty() || other.IsEmpty()) return *this;
        const Chain& mine = *targets;
        const Chain& theirs = *other.targets;
        if (theirs.size() > mine.size()) return *this;
        for (size_t start = mine.size() - theirs.size() + 1; start-- > 0;) {
            bool match = true;
            for (size_t k = 0; k < theirs.size() && match; ++k) match = mine[start + k].id == theirs[k].id;
            if (!match) continue;
            Chain chain;
            chain.reserve(mine.size() - theirs.size());
            chain.insert(chain.end(), mine.begin(), mine.begin() + static_cast<std::ptrdiff_t>(start));
            chain.insert(chain.end(), mine.begin() + static_cast<std::ptrdiff_t>(start + theirs.size()), mine.end());
            return FromChain(std::move(chain));
        }
        return *this;
    }
    Callback& operator+=(const Callback& other) { return *this = Combined(other); }
    Callback& operator-=(const Callback& other) { return *this = Removed(other); }

    /// Same targets in the same order.
    bool operator==(const Callback& other) const {
        if (Count() != other.Count()) return false;
        for (size_t i = 0; i < Count(); ++i)
            if (!((*targets)[i].id == (*other.targets)[i].id)) return false;
        return true;
    }

private:
    struct Target {
        std::shared_ptr<const Function> fn;
        ::figura::detail::CallbackIdentity id;
    };
    using Chain = std::vector<Target>;

    static Callback FromChain(Chain chain) {
        Callback c;
        if (!chain.empty()) c.targets = std::make_shared<const Chain>(std::move(chain));
        return c;
    }

    std::shared_ptr<const Chain> targets;
};

} // namespace figura
