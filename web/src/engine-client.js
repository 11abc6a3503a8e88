// The page's side of the engine worker: one job at a time, and a Stop that ends the
// worker (and so any run, however busy) and starts a fresh one at once, from the
// module compiled when the page loaded.

export class EngineClient {
    constructor(moduleUrl, workerUrl) {
        this.workerUrl = workerUrl;
        this.module = WebAssembly.compileStreaming(fetch(moduleUrl))
            .catch(() => fetch(moduleUrl).then((r) => r.arrayBuffer()).then(WebAssembly.compile));
        this.current = null; // { id, resolve, reject }
        this.nextId = 1;
        this.start();
    }

    start() {
        this.worker = new Worker(this.workerUrl);
        this.worker.onmessage = (event) => this.receive(event.data);
        this.worker.onerror = (event) => {
            // Reported by the page itself, in the errors pane.
            event.preventDefault();
            this.fail(new Error(event.message || 'the engine failed'));
        };
        this.module.then((module) => this.worker.postMessage({ type: 'start', module }),
                         (error) => this.fail(error));
    }

    get busy() {
        return this.current !== null;
    }

    receive(data) {
        if (data.type === 'ready' || !this.current || data.id !== this.current.id)
            return;
        if (data.type === 'crashed') {
            this.replaceWorker();
            this.fail(new Error(data.message));
            return;
        }
        const { resolve } = this.current;
        this.current = null;
        resolve(data);
    }

    fail(error) {
        const job = this.current;
        this.current = null;
        if (job)
            job.reject(error);
    }

    // Ends whatever runs; the job's promise is rejected with a "stopped" error.
    stop() {
        this.replaceWorker();
        const error = new Error('stopped');
        error.stopped = true;
        this.fail(error);
    }

    replaceWorker() {
        const old = this.worker;
        // A run cut short may still report from the worker being ended: it is not
        // the next job's business, nor an error of the page.
        old.onmessage = null;
        old.onerror = (event) => event.preventDefault();
        old.terminate();
        this.start();
    }

    // Posts one job; a job still in progress is stopped first.
    request(message, transfer = []) {
        if (this.current)
            this.stop();
        const id = this.nextId++;
        return new Promise((resolve, reject) => {
            this.current = { id, resolve, reject };
            this.worker.postMessage({ ...message, id }, transfer);
        });
    }
}
