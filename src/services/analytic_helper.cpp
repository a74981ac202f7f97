/*
 * Sends named events with key and value parameters to several analytics backends. AnalyticHelper
 * passes an event to its backends in turn; AnalyticBase drops it until the backend is initialised,
 * then turns the flat parameter list into eventParams, which the derived class forwards to its
 * service. Analytic_Engine is ready at once, while Analytic_Cloud waits for an asynchronous
 * dependency check. eventParams is shared state, rebuilt for each handled event, so a derived
 * HandleLogEvent has to call the base first.
 */
#include "services/analytic_helper.hpp"

#include <initializer_list>
#include <string_view>

#include "core/main_thread.hpp"
#include "platform/data/device.hpp"
#include "platform/engine/log.hpp"

namespace {
// Joins parts into one line (g++ 12 warns falsely on "text" + std::string temporaries).
std::string Cat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (auto p : parts) out.append(p);
    return out;
}
}  // namespace

// ---------------------------------------------------------------- AnalyticBase

void AnalyticBase::InitializeAnalytics() {
    // Just reports a repeated call; it does not stop the derived initialisation that follows.
    if (isInited) vk::Log::Info(Cat({"<", id(), "> IS ALREADY INITED"}));
}

// Events that come before initialisation are dropped, not queued.
void AnalyticBase::LogEvent(const std::string& name, const AnalyticParams& parameters) {
    if (!isInited) {
        vk::Log::Info(Cat({"<", id(), "> INITED = FALSE"}));
        return;
    }
    if (name.empty()) {
        vk::Log::Info(Cat({"<", id(), "> NAME IS NULL OR EMPTY ", name}));
        return;
    }
    HandleLogEvent(name, parameters);
}

void AnalyticBase::HandleLogEvent(const std::string& name, const AnalyticParams& parameters) {
    // Cleared even when there are no parameters, or the derived class would send those of the
    // previous event.
    eventParams.clear();
    if (parameters.empty()) {
        vk::Log::Info(Cat({id(), " LogEvent: ", name}));
        return;
    }
    std::string pairs;
    // Steps over key and value pairs; a last key without a value is left out, so a list of three
    // yields one pair.
    for (std::size_t i = 0; i + 1 < parameters.size(); i += 2) {
        const vk::AnalyticsValue& key = parameters[i];
        const vk::AnalyticsValue& value = parameters[i + 1];
        // A null or empty key, or a null value, skips this pair alone and the rest still count.
        if (key.IsNull() || (key.IsText() && key.AsText()->empty()) || value.IsNull()) continue;
        std::string failure;
        if (!key.IsText()) {
            failure = Cat({"the key ", key.ToText(), " is not a text"});
        } else {
            for (const auto& [k, v] : eventParams)
                if (k == *key.AsText()) failure = Cat({"the key ", k, " was already added"});
        }
        if (!failure.empty()) {
            vk::Log::Error(Cat({"Log Event:", id(), " parsing error.\n", failure}));
            // A key that is not text or comes twice ends the parsing but keeps the pairs before
            // it: a, 1, a, 2, b, 3 leaves just a = 1, and the event is still sent.
            break;
        }
        eventParams.emplace_back(*key.AsText(), value);
        pairs.append(Cat({*key.AsText(), ": ", value.ToText(), ", "}));
    }
    vk::Log::Info(Cat({id(), " LogEvent: ", name, " ----> ", pairs}));
}

void AnalyticBase::SetInitialize() {
    vk::Log::Info(Cat({"<", id(), "> INITED = TRUE"}));
    isInited = true;
}

// ---------------------------------------------------------------- Analytic_Cloud

Analytic_Cloud::Analytic_Cloud(std::shared_ptr<vk::CloudAnalyticsService> service)
    : service_(std::move(service)) {}

// Trims white space at both ends, then turns inner spaces and hyphens into underscores: " level-up
// now " becomes "level_up_now". Text of white space alone gives an empty string.
std::string Analytic_Cloud::ValidateEventName(const std::string& text) {
    constexpr const char* kSpace = " \t\n\r\v\f";
    std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string::npos) return {};
    std::size_t last = text.find_last_not_of(kSpace);
    std::string out = text.substr(first, last - first + 1);
    for (char& c : out)
        if (c == ' ' || c == '-') c = '_';
    return out;
}

void Analytic_Cloud::InitializeAnalytics() {
    AnalyticBase::InitializeAnalytics();
    deviceUniqueID = vk::Device::UniqueId();
    // Without a service isInited stays false, so LogEvent drops this backend's events.
    if (!service_) return;
    // The answer may come after this backend is destroyed; the weak reference then fails to lock
    // and the callback does nothing. It needs the object to be owned by a shared_ptr.
    std::weak_ptr<AnalyticBase> self = weak_from_this();
    service_->CheckAndFixDependenciesAsync([self](vk::AnalyticsReadiness status) {
        if (auto live = self.lock()) static_cast<Analytic_Cloud*>(live.get())->OnDependenciesChecked(status);
    });
}

// Any status but Available leaves the backend uninitialised. Otherwise collection and the user id
// are set before SetInitialize opens the gate for events, so the first one already has its user.
void Analytic_Cloud::OnDependenciesChecked(vk::AnalyticsReadiness status) {
    if (status != vk::AnalyticsReadiness::Available) {
        vk::Log::Error(std::string("Could not resolve all cloud analytics dependencies: ") +
                       vk::ReadinessName(status));
        return;
    }
    if (service_) {
        service_->SetAnalyticsCollectionEnabled(true);
        service_->SetUserId(deviceUniqueID);
    }
    SetInitialize();
    // Listeners expect the main thread; the answer may come from any other.
    MainThread::Do([] { OnInited.Raise(); });
}

// The base fills eventParams first; names, keys and values are then cleaned into a separate list,
// leaving eventParams as given.
void Analytic_Cloud::HandleLogEvent(const std::string& name, const AnalyticParams& parameters) {
    AnalyticBase::HandleLogEvent(name, parameters);
    if (!service_) return;
    vk::AnalyticsTextParameters sent;
    if (!parameters.empty()) {
        sent.reserve(eventParams.size());
        for (const auto& [k, v] : eventParams)
            sent.emplace_back(ValidateEventName(k), ValidateEventName(v.ToText()));
    }
    service_->LogEvent(ValidateEventName(name), sent);
}

// Passed on unchanged and without waiting for isInited, unlike events.
void Analytic_Cloud::SetUserProperty(const std::string& name, const std::string& value) {
    if (service_) service_->SetUserProperty(name, value);
}

// ---------------------------------------------------------------- Analytic_Engine

Analytic_Engine::Analytic_Engine(std::shared_ptr<vk::EngineAnalyticsService> service)
    : service_(std::move(service)) {}

// No check to wait for, so events are accepted as soon as this returns. It does not raise
// OnInited.
void Analytic_Engine::InitializeAnalytics() {
    AnalyticBase::InitializeAnalytics();
    SetInitialize();
}

// Sends the name and eventParams as they are, without the cloud backend's cleaning.
void Analytic_Engine::HandleLogEvent(const std::string& name, const AnalyticParams& parameters) {
    AnalyticBase::HandleLogEvent(name, parameters);
    if (service_) service_->CustomEvent(name, eventParams);
}

// ---------------------------------------------------------------- AnalyticHelper

void AnalyticHelper::Awake() {
    if (!Claim()) return;
    InitializeAll();
}

void AnalyticHelper::InitializeAll() {
    for (auto& backend : analytics)
        if (backend) backend->InitializeAnalytics();
}

// Backends check their own state, so one that is not ready does not keep the event from the
// others.
void AnalyticHelper::Log(const std::string& eventName, const AnalyticParams& parameters) {
    for (auto& backend : analytics)
        if (backend) backend->LogEvent(eventName, parameters);
}
