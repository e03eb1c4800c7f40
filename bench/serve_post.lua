-- wrk: POST one claim (the JSON file named by BODY) to /v1/price. Answers other than 2xx are
-- counted by wrk itself ("Non-2xx or 3xx responses"); a response() hook here would have wrk
-- hand every answer to Lua and measure the client rather than the service.
local body_file = os.getenv("BODY") or "one-claim.json"

local f = assert(io.open(body_file, "rb"))
wrk.method = "POST"
wrk.body = f:read("*a")
f:close()
wrk.headers["Content-Type"] = "application/json"
