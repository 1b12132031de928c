# A one-machine Slurm cluster in a temporary folder (munge, slurmctld, slurmd from Debian's
# packages), for the tests of the README's recipes. Sourced; start_cluster DIR starts it,
# stop_cluster stops whatever it started. Needs root, as CI runs.

start_cluster() {
    CLUSTER="$1"
    mkdir -p "$CLUSTER/state" "$CLUSTER/spool" "$CLUSTER/munge"
    chmod 0700 "$CLUSTER/munge"
    mungekey --create --keyfile="$CLUSTER/munge/munge.key" --force >/dev/null 2>&1 ||
        dd if=/dev/urandom of="$CLUSTER/munge/munge.key" bs=1024 count=1 2>/dev/null
    chmod 0400 "$CLUSTER/munge/munge.key"
    munged --force --key-file="$CLUSTER/munge/munge.key" --socket="$CLUSTER/munge/munge.socket" \
        --pid-file="$CLUSTER/munge/munged.pid" --log-file="$CLUSTER/munge/munged.log" \
        --seed-file="$CLUSTER/munge/munged.seed" || return 1
    local host
    host="$(hostname -s)"
    cat >"$CLUSTER/slurm.conf" <<CONF
ClusterName=tallowmere
SlurmctldHost=$host(127.0.0.1)
AuthType=auth/munge
AuthInfo=socket=$CLUSTER/munge/munge.socket
CredType=cred/munge
SlurmUser=root
SlurmdUser=root
SlurmctldPort=26817
SlurmdPort=26818
StateSaveLocation=$CLUSTER/state
SlurmdSpoolDir=$CLUSTER/spool
SlurmctldPidFile=$CLUSTER/slurmctld.pid
SlurmdPidFile=$CLUSTER/slurmd.pid
SlurmctldLogFile=$CLUSTER/slurmctld.log
SlurmdLogFile=$CLUSTER/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
ReturnToService=2
JobRequeue=1
NodeName=$host NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=test Nodes=ALL Default=YES MaxTime=INFINITE State=UP
CONF
    export SLURM_CONF="$CLUSTER/slurm.conf"
    slurmctld -f "$SLURM_CONF" || return 1
    slurmd -f "$SLURM_CONF" || return 1
    local waited=0
    until sinfo -h -o '%T' 2>/dev/null | grep -qE '^(idle|mixed|allocated)'; do
        sleep 0.5
        waited=$((waited + 1))
        [ "$waited" -lt 60 ] || return 1
    done
}

stop_cluster() {
    [ -n "${CLUSTER:-}" ] || return 0
    scancel --quiet --user=root 2>/dev/null || true
    local pidfile
    for pidfile in "$CLUSTER/slurmd.pid" "$CLUSTER/slurmctld.pid" "$CLUSTER/munge/munged.pid"; do
        [ -f "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null || true
    done
    sleep 1
    for pidfile in "$CLUSTER/slurmd.pid" "$CLUSTER/slurmctld.pid" "$CLUSTER/munge/munged.pid"; do
        [ -f "$pidfile" ] && kill -9 "$(cat "$pidfile")" 2>/dev/null || true
    done
}
