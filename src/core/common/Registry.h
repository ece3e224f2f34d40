#pragma once
// The dependency registry: one object per type, found by type. Objects put
// here live for the whole run (DBController, ApiService) or until removed.
#include <QHash>
#include <QObject>
#include <typeindex>

class Registry
{
public:
    template <typename T>
    static void put(T *object)
    {
        map().insert(std::type_index(typeid(T)), object);
    }
    template <typename T>
    static T *find()
    {
        return static_cast<T *>(map().value(std::type_index(typeid(T)), nullptr));
    }
    template <typename T>
    static void remove()
    {
        map().remove(std::type_index(typeid(T)));
    }

private:
    static QHash<std::type_index, void *> &map()
    {
        static QHash<std::type_index, void *> objects;
        return objects;
    }
};

inline size_t qHash(const std::type_index &t, size_t seed = 0) noexcept
{
    return ::qHash(t.hash_code(), seed);
}
