#pragma once

#include "S7Address.h"

#include <platform/snap7/snap7.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hmi {
namespace s7 {

struct AdapterReadResult
{
    std::string tagId;
    uint32_t itemOffset = 0;
    std::vector<uint8_t> data;
    bool ok = false;
    std::string error;
};

class IS7ClientAdapter
{
public:
    virtual ~IS7ClientAdapter() = default;
    virtual bool connect(const std::string &host, uint16_t rack, uint16_t slot, std::string &error) = 0;
    virtual void disconnect() = 0;
    virtual int negotiatedPduBytes() const = 0;
    virtual bool read(const ReadPdu &request, std::vector<AdapterReadResult> &results, std::string &error) = 0;
    virtual bool write(const Address &address, const uint8_t *data, uint32_t length, std::string &error) = 0;
};

// The client functions of the Snap7 library, resolved at run time or handed in ready.
struct Snap7Functions
{
    S7Object (*create)() = nullptr;
    void (*destroy)(S7Object *client) = nullptr;
    int (*connectTo)(S7Object client, const char *host, int rack, int slot) = nullptr;
    int (*disconnect)(S7Object client) = nullptr;
    int (*readMultiVars)(S7Object client, S7DataItem *items, int count) = nullptr;
    int (*writeArea)(S7Object client, int area, int dbNumber, int start, int amount, int wordLen, void *data) = nullptr;
    int (*getPduLength)(S7Object client, int *requested, int *negotiated) = nullptr;
    int (*errorText)(int code, char *text, int size) = nullptr; // optional

    bool complete() const
    {
        return create && destroy && connectTo && disconnect && readMultiVars && writeArea && getPduLength;
    }
};

class Snap7ClientAdapter : public IS7ClientAdapter
{
public:
    // Loads the library: the path alone when given, else HMI_SNAP7_LIBRARY (when set) and "libsnap7.so".
    explicit Snap7ClientAdapter(const std::string &libraryPath);
    explicit Snap7ClientAdapter(const Snap7Functions &functions);
    ~Snap7ClientAdapter() override;
    Snap7ClientAdapter(const Snap7ClientAdapter &) = delete;
    Snap7ClientAdapter &operator=(const Snap7ClientAdapter &) = delete;

    bool loaded() const;
    const std::string &loadError() const;
    bool connect(const std::string &host, uint16_t rack, uint16_t slot, std::string &error) override;
    void disconnect() override;
    int negotiatedPduBytes() const override;
    bool read(const ReadPdu &request, std::vector<AdapterReadResult> &results, std::string &error) override;
    bool write(const Address &address, const uint8_t *data, uint32_t length, std::string &error) override;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace s7
} // namespace hmi
