#pragma once

#include "api/apimessage.h"

#include <QJsonObject>

#include <memory>

class DataStore;

// What a route that works on the model is handed by the dispatcher once
// the checks such routes open with are passed: the model is there and,
// for a route that takes one, the body has been read.
struct ModelCall
{
    const ApiRequest &request;
    std::shared_ptr<DataStore> model;
    int id = 0;               // the record id a path such as "/guests/{id}" names
    QJsonObject body;         // empty unless the body is a JSON object
    bool bodyIsObject = false;
};
